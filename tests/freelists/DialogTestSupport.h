// SPDX-License-Identifier: MIT
// What the free-list dialog tests share: studies loaded as the workbench loads them, report rows, and
// widgets driven as the user drives them.
#pragma once

#include "core/uFreelists.h"

#include "core/uGlobalVars.h"
#include "platform/uDialogs.h"

#include "common/TestSupport.h"

#include <QDialog>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include <vector>

/// Loads a study as the workbench does: read, item list from the lists, position matrix.
inline void LoadStudy(TFreelistsObject& data, const QString& path)
{
    ASSERT_EQ(data.LoadFromFile(path).code(), 0) << path.toStdString();
    data.BuildItemList();
    data.BuildPositionMatrix();
}

/// The five-respondent fruit study whose statistics are worked out by hand in the tests.
inline QString ExampleStudyPath()
{
    return TestDataPath(QStringLiteral("core/uFreelists/example_a.txt"));
}

inline std::vector<QStringList> ReportRows(const TStringMatrix& table)
{
    std::vector<QStringList> rows;
    for (int row = 0; row < table.RowCount(); ++row) {
        rows.push_back(table.GetRow(row));
    }
    return rows;
}

inline QStringList ListTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts.append(list->item(row)->text());
    }
    return texts;
}

inline QStringList SelectedTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected()) {
            texts.append(list->item(row)->text());
        }
    }
    return texts;
}

/// Selects exactly the entries with these texts, as clicks with Ctrl would; the first becomes current.
inline void SelectEntries(QListWidget* list, const QStringList& texts)
{
    list->clearSelection();
    bool first = true;
    for (const QString& text : texts) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        if (first) {
            list->setCurrentItem(found.first(), QItemSelectionModel::ClearAndSelect);
            first = false;
        } else {
            found.first()->setSelected(true);
        }
    }
}

/// Clicks the middle of a node's label.
inline void ClickNodeLabel(QTreeWidget* tree, QTreeWidgetItem* node)
{
    tree->scrollToItem(node);
    const QRect rect = tree->visualItemRect(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + rect.width() / 2, rect.center().y()));
}

/// Double-clicks an entry of a list.
inline void DoubleClickEntry(QListWidget* list, QListWidgetItem* entry)
{
    list->scrollToItem(entry);
    const QPoint at = list->visualItemRect(entry).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

/// Lets the queued steps of a closing editor run: the editor commits its text, then the dialog checks it.
inline void Settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
}

/// The open name editor of the tree, or null.
inline QLineEdit* NameEditor(QTreeWidget* tree)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors closed before are gone
    for (QLineEdit* editor : tree->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            return editor;
        }
    }
    return nullptr;
}

/// The modal result a dialog closed with, as its modal run would return it.
inline int ModalResultOf(const QDialog& dialog)
{
    return dialog.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
}

/// \brief A dialog filled from the fruit study and shown, with the shared flags as at program start.
template <typename TDialog> class TStudyDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals().Reset();
        LoadStudy(m_data, ExampleStudyPath());
        m_dialog.Fill(&m_data);
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    }

    TFreelistsObject m_data;
    TDialog m_dialog;
};
