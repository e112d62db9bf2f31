#pragma once
// Which input-event (evdev) axis each joystick axis of the window layer is. SDL numbers a device's
// axes by the device's absolute axes in ascending code, leaving out the hat codes it turns into hats.

#include <cstddef>
#include <vector>

// From the device's absolute-axis bit set (EVIOCGBIT(EV_ABS), byteCount bytes, bit n = code n).
std::vector<int> GetEvdevJoystickAxisCodes(const unsigned char* absoluteAxisBits, size_t byteCount);
// From an open input-event device file; empty when the file is not one.
std::vector<int> ReadEvdevJoystickAxisCodes(int file);
// From the input-event device at path ("/dev/input/event…"); empty for another path or a device that
// cannot be read.
std::vector<int> ReadEvdevJoystickAxisCodes(const char* path);
