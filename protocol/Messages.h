// Window messages that the receive thread and the transfer workers send to the main window.
#pragma once

#include "platform/WinTypes.h"

constexpr UINT UM_COMM_RECEIVED = 0x500;
constexpr UINT UM_COMM_RECEIVED_ALT = 0x501;
constexpr UINT UM_TRANSFER_RESULT = 0x502;
constexpr UINT UM_SEND_PROGRESS = 0x503;
constexpr UINT UM_RECEIVE_PROGRESS = 0x504;
constexpr UINT UM_UPLOAD_SAVED = 0x506;
constexpr UINT UM_WAIT_NOTICE = 0x507;
constexpr UINT UM_UPLOAD_FILENAME = 0x508;
// X-Modem upload: the box ended with fewer bytes than its first block announced and sent no
// further block; wParam the bytes received, lParam the bytes announced. Sent just before the
// result RESULT_NO_DATA.
constexpr UINT UM_UPLOAD_SHORT = 0x50A;

constexpr int PROTOCOL_XMODEM = 1;
constexpr int PROTOCOL_YMODEM = 2;
