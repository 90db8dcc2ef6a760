// The demo's signature step: sign data as it travels in a telegram, turned
// back into a bitmap file the POS developer can open.
#pragma once
#include <string>

namespace demo {

// Sign data of the 1024 pixel bytes of a 128 x 64 one-bit signature (the
// pad's, or one drawn here), made with OlvexBMPDatatoSignData; "" on failure.
std::string SignDataOf(const std::string& pixels);

// Writes the bitmap of signData to path with OlvexSignDataToBMP and prints
// the path; expected, when not empty, is the pixel data the file must hold.
bool SignatureToBitmap(const std::string& signData, const char* path, const std::string& expected);

// The whole step: the pad's signature (padPixels, 1024 bytes), or one drawn
// here when there is none, into sign data and back into the file named by
// OLVEXDEMO_SIGNATURE_BMP, else signature.bmp.
bool SignatureStep(int step, const std::string& padPixels);

}  // namespace demo
