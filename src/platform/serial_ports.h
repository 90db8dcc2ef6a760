// Platform layer: the serial ports the system lists, for the port searches.
#pragma once
#include <string>
#include <vector>

namespace ox::platform {

// The port names in the system's listing order ("COM3"; at most 259
// characters each).  Windows: the data of the values of
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, by value index.  POSIX: "COM<n>" for
// every OLVEXCOMM_COM<n> variable set, in increasing port order.  False
// when the list cannot be read (the registry key does not open).
bool ListSerialPorts(std::vector<std::string>* names);

}  // namespace ox::platform
