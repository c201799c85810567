// SPDX-License-Identifier: MIT
// What a workbench's manager needs of the main window it works for.
#pragma once

#include <QString>

/// \brief The main window as both programs' managers see it: a status text and the window caption.
class IWorkbenchHost
{
public:
    virtual ~IWorkbenchHost() = default;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetFileCaption(const QString& fileName) = 0;
};
