// SPDX-License-Identifier: MIT
// DyNetML documents: load, save, load the saved document again (it must hold the records loaded first and
// save to the same bytes), then translate into the data language and take the study along the pile-sort road.
#include "PilesortsRoundTrip.h"

#include "interchange/DNComp.h"
#include "interchange/uExpPSDN.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::TFuzzEnvironment& environment = fuzz::TFuzzEnvironment::Get();
    const QString path = environment.WriteFile("document.xml", fuzz::Bytes(data, size));
    TDNSystem document;
    if (!document.LoadFromFile(path).ok()) {
        return 0;
    }
    const TResult<QByteArray> first = document.SaveToBytes();
    if (!first) {
        return 0;
    }
    const QString saved = environment.WriteFile("saved.xml", first.value());
    TDNSystem again;
    if (!again.LoadFromFile(saved).ok()) {
        fuzz::Differs(QStringLiteral("readability of the saved document"), QStringLiteral("ok"),
                      QStringLiteral("refused"), QStringList{QString::fromUtf8(first.value())});
    }
    // Equal bytes of two saves would hide a record that the first save already left out.
    if (!again.DataSet().SameContent(document.DataSet())) {
        fuzz::Differs(QStringLiteral("records of the saved document"), QStringLiteral("as loaded"),
                      QStringLiteral("differ"), QStringList{QString::fromUtf8(first.value())});
    }
    const TResult<QByteArray> second = again.SaveToBytes();
    if (!second || second.value() != first.value()) {
        fuzz::Differs(QStringLiteral("saved document"), QString::fromUtf8(first.value()),
                      second ? QString::fromUtf8(second.value()) : QStringLiteral("refused"), {});
    }

    const QString text = TranslateDyNetMLText(path);
    if (text.isEmpty()) {
        return 0;
    }
    const QString translated = environment.WriteFile("translated.txt", text.toUtf8());
    TPilesortsObject study;
    if (study.LoadFromFile(translated).ok()) {
        fuzz::RoundTripPilesorts(study);
    }
    return 0;
}
