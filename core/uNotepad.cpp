// SPDX-License-Identifier: MIT
#include "core/uNotepad.h"

#include "core/uRegistry.h"

namespace {

// Value names in the order Notepad's key lists them; the face name is written at its place between them.
constexpr const char* IntegerNames[TNotepadRegistryData::IntegerCount] = {
    "fMLE_is_broken", "fSaveWindowPositions", "fWrap",          "iMarginBottom",    "iMarginLeft",
    "iMarginRight",   "iMarginTop",           "iPointSize",     "iWindowPosDX",     "iWindowPosDY",
    "iWindowPosX",    "iWindowPosY",          "lfCharSet",      "lfClipPrecision",  "lfEscapement",
    "lfItalic",       "lfOrientation",        "lfOutPrecision", "lfPitchAndFamily", "lfQuality",
    "lfStrikeOut",    "lfUnderLine",          "lfWeight",       "StatusBar"};
// "lfFaceName" comes between "lfEscapement" and "lfItalic".
constexpr int FaceNamePosition = 15;
const QString FaceNameValue = QStringLiteral("lfFaceName");

} // namespace

const QString& TNotepad::KeyPath()
{
    static const QString path = QStringLiteral("\\Software\\Microsoft\\Notepad");
    return path;
}

// Reading happens at construction so that the destructor knows whether anything is to be written
// back.
TNotepad::TNotepad() : m_settingsRead(ReadSettings()) {}

TNotepad::~TNotepad()
{
    if (m_settingsRead) {
        RestoreSettings();
    }
}

bool TNotepad::ReadSettings()
{
    TRegistry registry;
    if (!registry.OpenKey(KeyPath(), false)) {
        return false;
    }
    // A missing face name reads as empty. Then no integer is read and ReadSettings returns false,
    // so the face name alone decides whether anything counts as saved. Each absent integer gets
    // NotepadValueMissing.
    m_data.FaceName = registry.ReadString(FaceNameValue).value_or(QString());
    if (!m_data.FaceName.isEmpty()) {
        for (int index = 0; index < TNotepadRegistryData::IntegerCount; ++index) {
            m_data.Integers[index] =
                registry.ReadInteger(QString::fromLatin1(IntegerNames[index])).value_or(NotepadValueMissing);
        }
    }
    registry.CloseKey();
    return !m_data.FaceName.isEmpty();
}

bool TNotepad::RestoreSettings()
{
    // Nothing was saved, so nothing is written.
    if (m_data.FaceName.isEmpty()) {
        return false;
    }
    TRegistry registry;
    if (!registry.OpenKey(KeyPath(), false)) {
        return false;
    }
    for (int index = 0; index < TNotepadRegistryData::IntegerCount; ++index) {
        // When the loop reaches position 15, just before "lfItalic", the face name is written.
        // This keeps the writes in the key's listed order. Since 15 is below 24, the face name is
        // written exactly once.
        if (index == FaceNamePosition) {
            registry.WriteString(FaceNameValue, m_data.FaceName);
        }
        // Values absent at start-up are skipped; every other value gets back what it held at
        // start-up.
        if (m_data.Integers[index] != NotepadValueMissing) {
            registry.WriteInteger(QString::fromLatin1(IntegerNames[index]), m_data.Integers[index]);
        }
    }
    registry.CloseKey();
    return true;
}
