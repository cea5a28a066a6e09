#pragma once
// The library's identity: type library, interfaces and classes (the one place their ids are
// written; hosts create the control by CLSID_ZarnButtonCtrl), and its resource ids.

#include "ole/com.h"

constexpr GUID LIBID_ZARNBUTTONLib = ole::Guid("{4E6B9D21-07C3-4F58-A2D6-81C5E03B7A94}");
constexpr IID IID_DZarnButton = ole::Guid("{4E6B9D22-07C3-4F58-A2D6-81C5E03B7A94}");
constexpr IID IID_DZarnButtonEvents = ole::Guid("{4E6B9D23-07C3-4F58-A2D6-81C5E03B7A94}");
constexpr CLSID CLSID_ZarnButtonPropPage = ole::Guid("{4E6B9D24-07C3-4F58-A2D6-81C5E03B7A94}");
constexpr CLSID CLSID_ZarnButtonCtrl = ole::Guid("{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");
// Created by CZarnStatic; served by another library.
constexpr CLSID CLSID_ZarnStatic = ole::Guid("{8A2C7E5F-B316-4D09-87F4-6C1E9A3B2D58}");

constexpr WORD ZARNBUTTON_VER_MAJOR = 1;
constexpr WORD ZARNBUTTON_VER_MINOR = 0;

constexpr unsigned IDS_ZARNBUTTON = 1;
constexpr unsigned IDS_ZARNBUTTON_PPG = 2;
constexpr unsigned IDB_ZARNBUTTON = 1;
constexpr unsigned IDD_PROPPAGE_ZARNBUTTON = 200;
constexpr unsigned IDS_ZARNBUTTON_PPG_CAPTION = 200;
constexpr unsigned IDB_BUTTON_DEFAULT = 202;
constexpr int IDC_TEXT_ALLIGNMENT = 201;
constexpr int IDC_SIZE_TO_BITMAP = 202;
constexpr int IDC_SIZE_TO_TEMPLATE = 203;
constexpr int IDC_BUTTON_STYLE = 205;

constexpr DWORD ZARNBUTTON_MISC_STATUS = 0x000A0191;
