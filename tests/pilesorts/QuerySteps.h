// SPDX-License-Identifier: MIT
// The steps of a map's query panel that many window tests take, as a user takes them.
#pragma once

#include "network/ui/fFilterBox.h"
#include "network/ui/fObjectSpaceQueryIntf.h"
#include "pilesorts/fGraphTab.h"

#include "GraphTabTestAccess.h"

#include "network/ui/FilterBoxTestAccess.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

/// The first box of the map's query chooses variable, and its value is unticked there (the filter applies
/// at once); a failure when the box has no such value.
inline void UntickInQuery(const TfrmGraphTab& tab, const QString& variable, const QString& value)
{
    TfrmFilterBox& box = *TGraphTabTestAccess::QueryPanel(tab)->Boxes().front();
    TFilterBoxTestAccess::Variables(box)->setCurrentIndex(
        TFilterBoxTestAccess::Variables(box)->findText(variable));
    const QList<QListWidgetItem*> found =
        TFilterBoxTestAccess::Categories(box)->findItems(value, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << value.toStdString();
    found.first()->setCheckState(Qt::Unchecked);
}
