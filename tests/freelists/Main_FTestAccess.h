// SPDX-License-Identifier: MIT
// The parts of the free-list main window the tests read, kept out of the window's public face.
#pragma once

#include "freelists/fMain_F.h"

class QProgressBar;
class TfrmCategories;
class TfrmGroups;

/// \brief The progress gauge and the groups and categories dialogs of the free-list main window as the tests
/// reach them; the manager goes through ShowProgressGauge and SetProgress, the commands through their own
/// methods.
struct TMain_FTestAccess
{
    static QProgressBar* Gauge(const TfrmMain_F& window) { return window.Gauge(); }
    static TfrmGroups* GroupsDialog(const TfrmMain_F& window) { return window.GroupsDialog(); }
    static TfrmCategories* CategoriesDialog(const TfrmMain_F& window) { return window.CategoriesDialog(); }
};
