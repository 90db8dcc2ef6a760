// The demo's signature step: sign data as it travels in a telegram, turned
// back into a bitmap file the POS developer can open.
#pragma once
#include <string>

namespace demo {

// Sign data of a signature drawn here, made with OlvexBMPDatatoSignData
// (until the pad simulator hands out one of its own); "" on failure.
std::string DrawnSignature();

// Writes the bitmap of signData to path with OlvexSignDataToBMP and prints
// the path; expected, when not empty, is the pixel data the file must hold.
bool SignatureToBitmap(const std::string& signData, const char* path, const std::string& expected);

// The whole step: the drawn signature into sign data and back into the
// file named by OLVEXDEMO_SIGNATURE_BMP, else signature.bmp.
bool SignatureStep();

}  // namespace demo
