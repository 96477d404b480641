// The display-settings dialog's resources and its verdicts on what a monitor can render: the short one shown
// beside the adapter's name and the longer explanation behind its help button. The dialog itself is
// SaverHost::ShowDisplaySettings.
#pragma once

#include "host/DeviceLists.h"

#include "platform/WinTypes.h"

#include <initializer_list>
#include <string>

inline constexpr int kSingleMonitorDisplayDialogId = 200;
inline constexpr int kMultiMonitorDisplayDialogId = 201;

// Control ids of both dialogs (the single-monitor one lacks the tabs, the monitor-use group and 2015).
enum DisplaySettingsControl : int {
    kDisplayTabs = 2000,
    kDisplayTabTitleFormat = 2001,
    kDisplayAdapterName = 2002,
    kDisplayVerdict = 2003,
    kDisplayHelp = 2004,
    kDisplayDisableHardware = 2005,
    kDisplayUseGroup = 2006,
    kDisplayShowSaver = 2007,
    kDisplayLeaveBlack = 2008,
    kDisplayModeGroup = 2009,
    kDisplayModeLabel = 2010,
    kDisplayModeList = 2011,
    kDisplayAutomaticText = 2012,
    kDisplayModeHint = 2013,
    kDisplayGeneralGroup = 2014,
    kDisplayAllScreensSame = 2015,
    kDisplayModeFormat = 2016,
};

// The string id of the short verdict (2210 hardware, 2211 software, 2212 none) for an adapter record, which
// may be null (a monitor no adapter drives).
UINT RenderingVerdictId(const AdapterInfo* adapter);

// The string id of the explanation (2200 to 2209) for a monitor's adapter record; 2206 when the monitor has
// no monitor handle or no record.
UINT RenderingExplanationId(const AdapterInfo* adapter, bool hasMonitorHandle);

// `format` with each "%d" replaced by the next of `values` in turn ("%d" beyond them stays as it is).
std::string FormatNumbers(const std::string& format, std::initializer_list<int> values);
