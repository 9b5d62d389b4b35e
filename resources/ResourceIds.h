// Ids of the tool's dialogs, controls, strings and icons. Every control of a layout carries its
// id in the "controlId" property and a matching object name, so code and tests find it by id.
#pragma once

// Dialogs (each a layout in resources/, 1 dialog unit = 2 pixels).
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_MAIN = 102;
constexpr int IDD_PORT_SETTING = 129;
constexpr int IDD_PASSWORD = 174;
constexpr int IDD_SUCCESS = 175;

// Standard buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Main window controls.
constexpr int IDC_CANCEL_TRANSFER = 1000;
constexpr int IDC_FILE_OPEN_SAVE = 1001;
constexpr int IDC_PROGRESS = 1002;
constexpr int IDC_SETTING = 1003;
constexpr int IDC_DOWN_UP_LOAD = 1008;
constexpr int IDC_PATH_LINE = 1009;
constexpr int IDC_STATUS_LINE = 1010;
constexpr int IDC_NOTICE_LINE = 1011;
constexpr int IDC_CLOSE = 1012;

// Success dialog controls.
constexpr int IDC_SUCCESS_PERCENT = 1024;
constexpr int IDC_SUCCESS_MESSAGE = 1025;

// Strings and icons.
constexpr int IDS_ABOUTBOX = 101;
constexpr const char* IDS_ABOUTBOX_TEXT = "&About Vizedo...";
constexpr int IDI_MAINFRAME = 128;

// Menu command of the window's context menu (the system menu of a captioned window).
constexpr int ID_SYSMENU_ABOUT = 0x0010;
