/*
 * Fills the box's three texts once, at construction, joining the four numbers of kBrannockVersion
 * with dots.
 */
#include "companion/dialogs/AboutDlg.h"

#include "companion/ProgramVersion.h"
#include "platform/Format.h"

CAboutDlg::CAboutDlg() : CDialogRecord(kTemplate, "About Brannock")
{
    m_programName = "Brannock";
    m_version = Sprintf("Version %d.%d.%d.%d", kBrannockVersion[0], kBrannockVersion[1], kBrannockVersion[2],
                        kBrannockVersion[3]);
    m_buildDate = kBrannockBuildDate;
}
