// The commands whose work is the main frame's (new, open, save, print, about, exit, the bars, the
// recent files), the document's dialogs that the frame used to run itself, and the commands that
// have no work in this program (cut, copy, paste, undo, help: there is no help file; the pane keys:
// the window has one pane), which stand disabled. The frame gives the work it keeps through IMainFrame.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <cstddef>
#include <span>

class IMainFrame
{
public:
    enum class Bar { Toolbar, StatusBar };

    virtual ~IMainFrame() = default;
    virtual void NewFile() = 0;
    virtual void OpenFile() = 0;
    virtual void SaveFile() = 0;
    virtual void Print() = 0;
    virtual void PrintPreview() = 0;
    virtual void PrintSetup() = 0;
    virtual void About() = 0;
    virtual void Exit() = 0;
    virtual bool BarShown(Bar bar) const = 0;
    virtual void ToggleBar(Bar bar) = 0;
    virtual size_t RecentFileCount() const = 0;
    virtual void OpenRecentFile(size_t index) = 0;
    // Paints the picture again.
    virtual void RepaintPicture() = 0;
};

std::span<const CommandEntry> FrameCommands();
