// The window's look. The plain widgets have no skin to re-apply: the skinned look replaces
// this with the per-skin table.
#include "app/MainDlg.h"

void CMainDlg::ApplySkin(int)
{
}
