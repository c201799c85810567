// SPDX-License-Identifier: MIT
// The re-coding dialog: item spellings grouped by sound code, merged into one spelling through the study's
// spelling map.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QListWidget;
class QPushButton;
class TFreelistsObject;

/// The text the confirmation box gives a selection: with 8 or more spellings their number followed by
/// " selected items", else each spelling in double quotes, joined by ", ".
QString DescribeSpellingSelection(const QStringList& spellings);
/// The spellings ordered by their sound codes compared as signed integers (so by the fourth character
/// first); spellings with equal codes keep their order.
QStringList SortBySoundCode(const QStringList& spellings);

/// \brief The dialog "Soundex". It edits the data object's SpellingMap only; applying the map to the lists
/// is the caller's, and only after OK.
class TfrmSoundex : public QDialog
{
    Q_OBJECT
public:
    /// The entry that stands for a spelling not yet in the lists.
    static QString NewSpellingEntry() { return QStringLiteral("[new spelling]"); }

    TfrmSoundex(TFreelistsObject& data, const QStringList& spellings, QWidget* parent = nullptr);

    /// Fills the item list with the spellings sorted by code, the first current and selected; clears Changed.
    void Fill(const QStringList& spellings);
    bool Changed() const { return m_changed; }

private:
    /// The tests reach the widgets through it (tests/freelists/SoundexTestAccess.h).
    friend struct TSoundexTestAccess;

    QListWidget* ItemList() const { return lboxItem; }
    QListWidget* SameAsList() const { return lboxSameAs; }
    QPushButton* ResetButton() const { return btnDefault; }
    QPushButton* ApplyButton() const { return btnApply; }
    QPushButton* OkButton() const { return btnOK; }
    QPushButton* CancelButton() const { return btnCancel; }

    void RefreshSameAs();
    void lboxSameAsDblClick();
    void btnApplyClick();
    void btnOKClick();
    void btnDefaultClick();
    void AddEntry(QListWidget* list, const QString& spelling, std::int32_t code);

    TFreelistsObject& m_data;
    QStringList m_spellings;
    QListWidget* lboxItem = nullptr;
    QListWidget* lboxSameAs = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_changed = false;
};

/// Maps every current item ID to itself, shows the dialog modally and returns mrOk only when the user
/// changed the map and pressed OK (else mrCancel).
int ExecuteSoundexDialog(TFreelistsObject& data);

/// Items/Re-coding: the dialog, then, on OK, the map applied to every list and the position matrix rebuilt.
/// True when the lists changed, so that everything shown of the items must be refilled and the reports
/// recomputed.
bool RecodeSpellings(TFreelistsObject& data);
