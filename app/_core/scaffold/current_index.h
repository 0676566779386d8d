#pragma once
// The home page shown: 0 cheque groups, 1 invoice groups, 2 settlement, 3 loan calculator,
// 4 import and export, 5 settings. Process-wide, so it survives a new home screen.
#include "_zv_shared/widgets/rx_value.h"

namespace korvel {

inline RxValue<int> &currentIndex()
{
    static RxValue<int> *index = new RxValue<int>(0);
    return *index;
}

// Whether the title bar's maximise button shows the restore picture; changed only by the bar.
inline RxValue<bool> &isFullScreen()
{
    static RxValue<bool> *flag = new RxValue<bool>(false);
    return *flag;
}

} // namespace korvel
