/*
 * Reads which absolute axes an evdev device has and returns their codes in ascending order, a
 * joystick axis's number being its place in that list. The path overload opens and closes the file
 * itself; the descriptor overload leaves it open.
 */
#include "Platform/Window/EvdevAxes.h"

#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

std::vector<int> GetEvdevJoystickAxisCodes(const unsigned char* absoluteAxisBits, size_t byteCount)
{
    std::vector<int> codes;
    for (int code = 0; code < ABS_MAX && size_t(code / 8) < byteCount; ++code)
    {
        if (code >= ABS_HAT0X && code <= ABS_HAT3Y)
            continue;
        // Bit 1 of byte 1 is code 9.
        if ((absoluteAxisBits[code / 8] >> (code % 8)) & 1)
            codes.push_back(code);
    }
    return codes;
}

std::vector<int> ReadEvdevJoystickAxisCodes(int file)
{
    unsigned char bits[(ABS_MAX + 1 + 7) / 8];
    memset(bits, 0, sizeof(bits));
    if (ioctl(file, EVIOCGBIT(EV_ABS, sizeof(bits)), bits) < 0)
        return {};
    return GetEvdevJoystickAxisCodes(bits, sizeof(bits));
}

std::vector<int> ReadEvdevJoystickAxisCodes(const char* path)
{
    // 16 is the length of the prefix, so the node number is not compared.
    if (path == nullptr || strncmp(path, "/dev/input/event", 16) != 0)
        return {};
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return {};
    std::vector<int> codes = ReadEvdevJoystickAxisCodes(file);
    close(file);
    return codes;
}
