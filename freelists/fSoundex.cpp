// SPDX-License-Identifier: MIT
#include "freelists/fSoundex.h"

#include "core/uFreelists.h"
#include "core/uSoundex.h"
#include "freelists/uDialogButtons.h"
#include "platform/uDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Each list entry stores its spelling's sound code under this role, one above Qt::UserRole.
constexpr int CodeRole = Qt::UserRole + 1;

// From this many spellings on, the confirmation names their number instead of listing them.
constexpr int ListedSelectionLimit = 8;

// Reads back the code that AddEntry stored under CodeRole.
std::int32_t CodeOf(const QListWidgetItem* entry)
{
    return entry->data(CodeRole).toInt();
}

} // namespace

// Below the limit, each spelling is quoted and joined with commas, giving "smith", "smyth" for two
// spellings; from 8 on, only the count is given, as "8 selected items". An empty list gives an
// empty string.
QString DescribeSpellingSelection(const QStringList& spellings)
{
    if (spellings.size() >= ListedSelectionLimit) {
        return QString::number(spellings.size()) + QStringLiteral(" selected items");
    }
    QStringList quoted;
    for (const QString& spelling : spellings) {
        quoted.append(QLatin1Char('"') + spelling + QLatin1Char('"'));
    }
    return quoted.join(QStringLiteral(", "));
}

// Each spelling is paired with its Soundex code and sorted by the code alone; stable_sort keeps
// spellings with equal codes in their input order, so every group of like-sounding spellings ends
// up adjacent.
QStringList SortBySoundCode(const QStringList& spellings)
{
    std::vector<std::pair<std::int32_t, QString>> coded;
    coded.reserve(spellings.size());
    for (const QString& spelling : spellings) {
        coded.emplace_back(Soundex(spelling), spelling);
    }
    std::stable_sort(coded.begin(), coded.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList sorted;
    for (const auto& entry : coded) {
        sorted.append(entry.second);
    }
    return sorted;
}

// The dialog keeps a reference to the data, so the data must outlive it. The spellings are kept
// for Fill and for Reset.
TfrmSoundex::TfrmSoundex(TFreelistsObject& data, const QStringList& spellings, QWidget* parent)
    : QDialog(parent), m_data(data)
{
    setWindowTitle(QStringLiteral("Soundex"));
    resize(420, 380);

    lboxItem = new QListWidget(this);
    lboxItem->setObjectName(QStringLiteral("lboxItem"));
    lboxItem->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lboxSameAs = new QListWidget(this);
    lboxSameAs->setObjectName(QStringLiteral("lboxSameAs"));

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("  Item"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("  Is same as:"), this), 0, 1);
    lists->addWidget(lboxItem, 1, 0);
    lists->addWidget(lboxSameAs, 1, 1);

    btnDefault = NewHintButton(this, QStringLiteral("btnDefault"), QStringLiteral("Reset"),
                               QStringLiteral("Restore initial items list."));
    btnApply = NewHintButton(this, QStringLiteral("btnApply"), QStringLiteral("Apply"),
                             QStringLiteral("Apply selected assignment."));
    btnOK = NewHintButton(this, QStringLiteral("btnOK"), QStringLiteral("OK"),
                          QStringLiteral("Apply whole soundex map."));
    btnCancel = NewHintButton(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                              QStringLiteral("Quit without applying changes."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addWidget(btnApply);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    // The variants shown always belong to the entry that is current now, whether a click or a key made it
    // current.
    connect(lboxItem, &QListWidget::currentRowChanged, this, [this]() { RefreshSameAs(); });
    // A click on the entry that is already current changes no row, so itemClicked refreshes the
    // variants too.
    connect(lboxItem, &QListWidget::itemClicked, this, [this]() { RefreshSameAs(); });
    connect(lboxSameAs, &QListWidget::itemDoubleClicked, this, [this]() { lboxSameAsDblClick(); });
    connect(btnApply, &QPushButton::clicked, this, [this]() { btnApplyClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
    connect(btnDefault, &QPushButton::clicked, this, [this]() { btnDefaultClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well

    m_spellings = spellings;
    Fill(m_spellings);
}

// The list takes ownership of the new entry; its tooltip shows the readable form of the code.
void TfrmSoundex::AddEntry(QListWidget* list, const QString& spelling, std::int32_t code)
{
    auto* entry = new QListWidgetItem(spelling, list);
    entry->setData(CodeRole, code);
    entry->setToolTip(SoundexText(code));
}

// The blocker keeps currentRowChanged from refreshing the variants once per new row; RefreshSameAs
// runs once, after the list is complete, with the first row current and selected.
void TfrmSoundex::Fill(const QStringList& spellings)
{
    {
        const QSignalBlocker blocker(lboxItem);
        lboxItem->clear();
        for (const QString& spelling : SortBySoundCode(spellings)) {
            AddEntry(lboxItem, spelling, Soundex(spelling));
        }
        if (lboxItem->count() > 0) {
            lboxItem->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        }
    }
    RefreshSameAs();
    // Fill always clears m_changed, so btnApplyClick sets it again after calling Fill.
    m_changed = false;
}

// Lists every spelling whose code equals the current entry's, but only when there are at least
// two: a spelling with no sound-alike shows only the new-spelling line. That line is always added
// last.
void TfrmSoundex::RefreshSameAs()
{
    lboxSameAs->clear();
    const QListWidgetItem* current = lboxItem->currentItem();
    if (current != nullptr) {
        QStringList same;
        for (int row = 0; row < lboxItem->count(); ++row) {
            if (CodeOf(lboxItem->item(row)) == CodeOf(current)) {
                same.append(lboxItem->item(row)->text());
            }
        }
        if (same.size() >= 2) {
            for (const QString& spelling : same) {
                AddEntry(lboxSameAs, spelling, CodeOf(current));
            }
        }
    }
    lboxSameAs->addItem(NewSpellingEntry());
}

void TfrmSoundex::lboxSameAsDblClick()
{
    QListWidgetItem* entry = lboxSameAs->currentItem();
    // Only the new-spelling line, or the last row, which holds a spelling typed there before, can
    // be edited.
    if (entry == nullptr ||
        (entry->text() != NewSpellingEntry() && lboxSameAs->row(entry) != lboxSameAs->count() - 1)) {
        return;
    }
    QString typed = entry->text();
    if (!TDialogs::InputQuery(QStringLiteral("New Spelling"),
                              QStringLiteral("Enter new spelling for selected item(s):"), typed)) {
        return;
    }
    // Blanks around the spelling would not survive the data's text form: the lists keep it trimmed.
    const QString spelling = typed.trimmed().toLower();
    // An empty answer, an unchanged placeholder or the same text as before changes nothing.
    if (spelling.isEmpty() || typed == NewSpellingEntry() || entry->text() == spelling) {
        return;
    }
    entry->setText(spelling);
    // The entry's code follows its new spelling, so its code can differ from the rest of the
    // group.
    entry->setData(CodeRole, Soundex(spelling));
}

void TfrmSoundex::btnApplyClick()
{
    // Nothing happens without a current entry or with the new-spelling line as the target.
    const QListWidgetItem* targetEntry = lboxSameAs->currentItem();
    if (lboxItem->currentItem() == nullptr || targetEntry == nullptr ||
        targetEntry->text() == NewSpellingEntry()) {
        return;
    }
    const QString target = targetEntry->text();
    QStringList selected;
    for (int row = 0; row < lboxItem->count(); ++row) {
        if (lboxItem->item(row)->isSelected()) {
            selected.append(lboxItem->item(row)->text());
        }
    }
    const QString question = QStringLiteral("Replace all occurences of ") +
                             DescribeSpellingSelection(selected) + QStringLiteral("\r\n\r\n with \"") +
                             target + QStringLiteral("\"?");
    if (TDialogs::MessageDlg(question, TMsgDlgType::Confirmation, TMsgButtons::YesNo) != mrYes) {
        return;
    }
    // The data records the mapping of every selected spelling to the target.
    m_data.MapSpellings(selected, target);

    // The list is rebuilt from the unselected spellings, without any that equal the target
    // regardless of case, and the target is appended once. Example: selecting "smyth" and "smithe"
    // with target "smith" leaves only "smith" in that group.
    QStringList remaining;
    for (int row = 0; row < lboxItem->count(); ++row) {
        const QString spelling = lboxItem->item(row)->text();
        if (!lboxItem->item(row)->isSelected() && spelling.compare(target, Qt::CaseInsensitive) != 0) {
            remaining.append(spelling);
        }
    }
    remaining.append(target);
    Fill(remaining);
    m_changed = true;
}

void TfrmSoundex::btnOKClick()
{
    // Without any applied change the dialog is rejected, so RecodeSpellings leaves the data alone.
    if (m_changed) {
        accept();
    } else {
        reject();
    }
}

void TfrmSoundex::btnDefaultClick()
{
    // The user is asked only when something has been applied.
    if (m_changed && TDialogs::MessageDlg(
                         QStringLiteral("This will undo all changes you have done on recoding. Continue?"),
                         TMsgDlgType::Confirmation, TMsgButtons::YesNo) != mrYes) {
        return;
    }
    // The spellings are reloaded as they were read and the spelling map is reset; Fill then clears
    // m_changed.
    m_spellings = m_data.GetDistinctItemsAsRead();
    m_data.ResetSpellingMap();
    Fill(m_spellings);
}

int ExecuteSoundexDialog(TFreelistsObject& data)
{
    // The spellings are taken before PrepareSpellingMap runs; the result is the dialog's modal
    // result.
    const QStringList spellings = data.Items.GetIDs();
    data.PrepareSpellingMap();
    TfrmSoundex dialog(data, spellings);
    return TDialogs::ExecModal(dialog);
}

// Only after OK is the map applied and the position matrix rebuilt; true tells the caller that the
// data changed.
bool RecodeSpellings(TFreelistsObject& data)
{
    if (ExecuteSoundexDialog(data) != mrOk) {
        return false;
    }
    data.ApplySpellingMap();
    data.BuildPositionMatrix();
    return true;
}
