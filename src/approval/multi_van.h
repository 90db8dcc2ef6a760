// One terminal transaction routed among several payment networks: the
// order written into the request, the served network counted in
// config.ini, the error mode that pins one network.
#pragma once
#include <cstdint>

namespace ox {

// True for an approved answer: bytes 5-6 "CJ", 33-34 "10" and 35 "O"; or
// 9-12 "0210", 40 "O", 291 not "E" and 5-6 not "SP" (answer: 4096 bytes).
bool VanAnswerApproved(const uint8_t* answer);

// folder null: ".\config.ini".  The results of OXCATApprovalMultiVan.
int32_t RunMultiVanApproval(uint8_t* answer, const char* list, const char* host, int32_t port,
                            const uint8_t* request, int32_t length, char* chosen, const char* folder);

}  // namespace ox
