/*
 * Converts LineSettings to and from termios2 flags. ApplyLineSettings reads the current state,
 * makes it raw, and sets the rate, data bits, stop bits and parity. It writes this state and reads
 * it back through QueryLineSettings, accepting only a reported rate within 2 % of the one asked
 * for. Otherwise it writes the previous state back.
 */
#include "platform/Termios2.h"

#include <sys/ioctl.h>
#include <asm/termbits.h>

namespace platform {

namespace {

tcflag_t SizeFlag(unsigned dataBits)
{
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    // Any count other than 5, 6 or 7 becomes 8 data bits.
    default: return CS8;
    }
}

unsigned DataBitsOf(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

tcflag_t ParityFlags(char parity)
{
    switch (parity) {
    case 'O': return PARENB | PARODD;
    case 'E': return PARENB;
    // CMSPAR fixes the parity bit: with PARODD it is mark ('M'), without it space ('S'). Any other
    // letter gives no parity.
    case 'M': return PARENB | CMSPAR | PARODD;
    case 'S': return PARENB | CMSPAR;
    default: return 0;
    }
}

char ParityOf(tcflag_t cflag)
{
    if ((cflag & PARENB) == 0)
        return 'N';
    bool odd = (cflag & PARODD) != 0;
    if (cflag & CMSPAR)
        return odd ? 'M' : 'S';
    return odd ? 'O' : 'E';
}

void MakeRaw(termios2* tio)
{
    tio->c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF
                      | IXANY | INPCK);
    tio->c_oflag &= ~OPOST;
    tio->c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Every field SetLine fills is cleared first, so no bits from the previous rate or framing
    // survive.
    tio->c_cflag &= ~(CBAUD | CIBAUD | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    tio->c_cflag |= CLOCAL | CREAD;
    tio->c_cc[VMIN] = 1;
    tio->c_cc[VTIME] = 0;
}

void SetLine(termios2* tio, const LineSettings& settings)
{
    // BOTHER in both the output field and the input field (shifted by IBSHIFT) makes the kernel
    // take c_ospeed and c_ispeed as plain numbers.
    tio->c_cflag |= BOTHER | (BOTHER << IBSHIFT) | SizeFlag(settings.dataBits)
        | (settings.stopBits == 2 ? CSTOPB : 0) | ParityFlags(settings.parity);
    if (settings.parityCheck)
        tio->c_iflag |= INPCK;
    tio->c_ispeed = settings.baud;
    tio->c_ospeed = settings.baud;
}

// Drivers report the rate their divisor makes; a UART copes with 2 % between two ends. Only
// the rate is checked: ptys, for one, keep 8 data bits and no parity bit whatever is asked.
bool BaudTaken(unsigned wanted, unsigned got)
{
    unsigned long long diff = got > wanted ? got - wanted : wanted - got;
    // Wanted 9600 and got 9800 gives 200 * 50 = 10000 > 9600, so it is refused; got 9700 gives
    // 5000, so it is taken.
    return diff * 50 <= wanted;
}

}  // namespace

bool ApplyLineSettings(int fd, const LineSettings& settings)
{
    termios2 previous {};
    if (ioctl(fd, TCGETS2, &previous) != 0)
        return false;
    termios2 tio = previous;
    MakeRaw(&tio);
    SetLine(&tio, settings);
    LineSettings got {};
    if (ioctl(fd, TCSETS2, &tio) == 0 && QueryLineSettings(fd, &got)
        && BaudTaken(settings.baud, got.baud))
        return true;
    // Best effort: the device keeps what it had; the caller sees the refusal either way.
    ioctl(fd, TCSETS2, &previous);
    return false;
}

bool QueryLineSettings(int fd, LineSettings* settings)
{
    termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    settings->baud = tio.c_ospeed;
    settings->dataBits = DataBitsOf(tio.c_cflag);
    settings->stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    settings->parity = ParityOf(tio.c_cflag);
    settings->parityCheck = (tio.c_iflag & INPCK) != 0;
    return true;
}

}  // namespace platform
