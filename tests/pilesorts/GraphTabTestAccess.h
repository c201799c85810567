// SPDX-License-Identifier: MIT
// The parts of a map tab the tests click, read or set up, kept out of the tab's public face.
#pragma once

#include "core/utmat.h"
#include "pilesorts/fGraphTab.h"

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class TDGraphDisplay;
class TScrollBoxEx;
class TfrmClusterSelectionLogic;
class TfrmObjectSpaceQueryIntf;

/// \brief The map tab's widgets and view state as the tests reach them: the controls a user clicks or reads,
/// and the saved scroll state and unzoomed places a test sets up or checks. The display window and the
/// manager go through the tab's own methods instead.
struct TGraphTabTestAccess
{
    static TDGraphDisplay* Map(const TfrmGraphTab& tab) { return tab.grGraph; }
    static TScrollBoxEx* ScrollBox(const TfrmGraphTab& tab) { return tab.sbScrollBox; }
    static TfrmObjectSpaceQueryIntf* QueryPanel(const TfrmGraphTab& tab) { return tab.m_queryPanel; }
    /// Null while the cluster panel is closed.
    static TfrmClusterSelectionLogic* ClusterPanel(const TfrmGraphTab& tab) { return tab.m_clusterPanel; }
    /// The frame that holds the cluster panel below the query panel.
    static QFrame* ClusteringFrame(const TfrmGraphTab& tab) { return tab.pnlClustering; }
    static QToolButton* ClosePartitionButton(const TfrmGraphTab& tab) { return tab.sbClosePartitionWindow; }
    /// The manual include/exclude list and the frame that shows it.
    static QFrame* ManualPanel(const TfrmGraphTab& tab) { return tab.pnlManualControl; }
    static QListWidget* ManualList(const TfrmGraphTab& tab) { return tab.clbManualIDList; }
    /// The query in words below the map.
    static QPlainTextEdit* QueryMemo(const TfrmGraphTab& tab) { return tab.memObjSpaceQuery; }
    /// The title strip's caption and the icons of the two sides.
    static QLabel* TitleLabel(const TfrmGraphTab& tab) { return tab.lbTitleLabel; }
    static QLabel* ItemIcon(const TfrmGraphTab& tab) { return tab.ItemImage; }
    static QLabel* RespondentIcon(const TfrmGraphTab& tab) { return tab.RespImage; }
    /// The header above the query in words.
    static QLabel* HeaderLabel(const TfrmGraphTab& tab) { return tab.HdrPanel; }
    static QToolButton* ClustersButton(const TfrmGraphTab& tab) { return tab.tbClusters; }
    static QToolButton* LabelsButton(const TfrmGraphTab& tab) { return tab.tbLabels; }
    static QToolButton* EnableAllButton(const TfrmGraphTab& tab) { return tab.tbEnableAll; }
    static QToolButton* ZoomInButton(const TfrmGraphTab& tab) { return tab.tbZoomIn; }
    static QToolButton* ZoomOutButton(const TfrmGraphTab& tab) { return tab.tbZoomOut; }

    /// The unzoomed node places, in node order.
    static const timat& BaseCoords(const TfrmGraphTab& tab) { return tab.BaseCoords; }
    static timat& BaseCoords(TfrmGraphTab& tab) { return tab.BaseCoords; }
    /// The saved scroll state.
    static int HorzRange(const TfrmGraphTab& tab) { return tab.HorzRange; }
    static int HorzPosition(const TfrmGraphTab& tab) { return tab.HorzPosition; }
    static int VertRange(const TfrmGraphTab& tab) { return tab.VertRange; }
    static int VertPosition(const TfrmGraphTab& tab) { return tab.VertPosition; }
    static void SetHorzScrollState(TfrmGraphTab& tab, int range, int position)
    {
        tab.HorzRange = range;
        tab.HorzPosition = position;
    }
};
