// Receipt printing on the CAT through its open connection (ESC/POS
// commands written straight to the port), and the signature bitmap.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::cat {

constexpr size_t kPrintTextMax = 4093;
constexpr size_t kBarcodeTextMax = 255;
constexpr int32_t kPrintImageFeeds = 3;

// The ESC ! mode byte of the attribute bits.
uint8_t PrintMode(uint16_t attributes);

int32_t PrintString(const char* text, uint16_t attributes);
int32_t PrintBarCode(const char* text);
int32_t PrintPaperCut();
// label: the export the feed is traced under.
int32_t PrintLineFeed(const char* label, int32_t count);
// feeds: the line feeds after the image's own LF (below 1: none).
int32_t PrintImage(const char* label, const char* path, int32_t margin, int32_t quadruple, int32_t feeds);

}  // namespace ox::cat
