#include "serialline.h"

#include <cerrno>
#include <sys/ioctl.h>

namespace {

bool BaudConstant(int baud, speed_t* out)
{
    static const struct {
        int baud;
        speed_t code;
    } table[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},     {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& e : table)
        if (e.baud == baud) {
            *out = e.code;
            return true;
        }
    return false;
}

} // namespace

int BuildSerialTermios(termios* tio, int baud, int dataBits, int parity, int stopBits, int flow)
{
    const tcflag_t oldCflow = tio->c_cflag & CRTSCTS;
    const tcflag_t oldIflow = tio->c_iflag & (IXON | IXOFF | IXANY);

    // Raw mode: every byte passes unchanged in both directions.
    cfmakeraw(tio);
    tio->c_cflag |= CLOCAL | CREAD;
    tio->c_cc[VMIN] = 1;
    tio->c_cc[VTIME] = 0;

    speed_t speed;
    if (!BaudConstant(baud, &speed) || cfsetspeed(tio, speed) != 0)
        return EINVAL;

    tio->c_cflag &= ~CSIZE;
    switch (dataBits) {
    case 5: tio->c_cflag |= CS5; break;
    case 6: tio->c_cflag |= CS6; break;
    case 7: tio->c_cflag |= CS7; break;
    case 8: tio->c_cflag |= CS8; break;
    default: return EINVAL;
    }

    tio->c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case SERIAL_PARITY_NONE: break;
    case SERIAL_PARITY_ODD: tio->c_cflag |= PARENB | PARODD; break;
    case SERIAL_PARITY_EVEN: tio->c_cflag |= PARENB; break;
    case SERIAL_PARITY_MARK: tio->c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SERIAL_PARITY_SPACE: tio->c_cflag |= PARENB | CMSPAR; break;
    default: return EINVAL;
    }

    // One and a half stop bits exist only with five data bits, where the
    // UART makes them from the two-stop-bit setting.
    if (stopBits == SERIAL_STOP_TWO || stopBits == SERIAL_STOP_ONE5)
        tio->c_cflag |= CSTOPB;
    else
        tio->c_cflag &= ~CSTOPB;

    tio->c_cflag &= ~CRTSCTS;
    tio->c_iflag &= ~(IXON | IXOFF | IXANY);
    switch (flow) {
    case SERIAL_FLOW_HW: tio->c_cflag |= CRTSCTS; break;
    case SERIAL_FLOW_SW: // the port keeps the flow settings it had
        tio->c_cflag |= oldCflow;
        tio->c_iflag |= oldIflow;
        break;
    default: break; // SERIAL_FLOW_NONE: no handshake at all
    }
    return 0;
}

void SetSerialModemLines(int fd, int flow)
{
    // Pseudo terminals have no modem lines; their refusal is harmless.
    int dtr = TIOCM_DTR, both = TIOCM_DTR | TIOCM_RTS;
    if (flow == SERIAL_FLOW_HW)
        (void)::ioctl(fd, TIOCMBIS, &dtr);
    else if (flow == SERIAL_FLOW_NONE)
        (void)::ioctl(fd, TIOCMBIC, &both);
}

