#pragma once
// Decoding of the camera-information registers (48 to 69) into the vendor
// name, model name, serial number and version texts. Each register holds two
// ASCII characters, the first in the low byte. Uses stored values only.

#include <cstdint>
#include <functional>
#include <string>

class RegisterValues;

namespace sltx {

struct CameraInfo {
    std::string vendorName;
    std::string modelName;
    std::string serialNumber;
    std::string version;
    bool eightDigits = false;  // the serial number's eighth character is a digit
};

// valueOf gives the stored value of a register index.
CameraInfo DecodeCameraInfo(const std::function<int32_t(int index)>& valueOf);
CameraInfo DecodeCameraInfo(const RegisterValues& values);

} // namespace sltx
