// SPDX-License-Identifier: MIT
// Pile-sort data to DyNetML and back.
#include "interchange/uExpPSDN.h"

#include "interchange/DNComp.h"
#include "interchange/uString.h"

#include "core/uLogSink.h"

#include <QDir>

namespace {

const QString Tab = QStringLiteral("\t");
const QString MissingValue = QStringLiteral("na");

/// Clears the status text when the operation ends, however it ends.
class TStatusGuard
{
public:
    TStatusGuard(IDyNetHost& host, const QString& text) : m_host(host) { m_host.SetStatusText(text); }
    ~TStatusGuard() { m_host.SetStatusText(QString()); }
    TStatusGuard(const TStatusGuard&) = delete;
    TStatusGuard& operator=(const TStatusGuard&) = delete;

private:
    IDyNetHost& m_host;
};

/// One token of the data language: quoted when the comma-text rule finds more than one element, and also
/// when it holds a semicolon, which the data language splits at as well.
QString QuoteToken(const QString& text)
{
    const QString quoted = QuoteIfNeeded(text);
    if (quoted == text && text.contains(u';')) {
        return u'"' + text + u'"';
    }
    return quoted;
}

/// A cell of a data row: an empty cell would vanish between two TABs and shift the later columns.
QString CellToken(const QString& text)
{
    return text.isEmpty() ? MissingValue : QuoteToken(text);
}

/// \brief Column names in first-seen order, without regard to letter case.
class TColumnNames
{
public:
    void Add(const QString& name)
    {
        if (IndexOf(name) < 0) {
            m_names << name;
            m_keys << LowerAsciiLetters(name);
        }
    }
    int IndexOf(const QString& name) const
    {
        return static_cast<int>(m_keys.indexOf(LowerAsciiLetters(name)));
    }
    const QStringList& Names() const { return m_names; }
    qsizetype Count() const { return m_names.size(); }

private:
    QStringList m_names;
    QStringList m_keys;
};

/// The properties' values placed under the header's columns (the first property of a name wins).
QStringList ValuesByName(const TColumnNames& columns, const TDyNetProperties& properties)
{
    QStringList values(columns.Count());
    QList<bool> set(columns.Count(), false);
    for (int index = 0; index < properties.Count(); ++index) {
        const TDyNetProperty property = properties.GetItem(index);
        const int column = columns.IndexOf(property.Name());
        if (column >= 0 && !set[column]) {
            values[column] = property.Value();
            set[column] = true;
        }
    }
    return values;
}

QString HeaderLine(const QString& first, const TColumnNames& columns)
{
    QString line = first;
    for (const QString& name : columns.Names()) {
        line += Tab + CellToken(name);
    }
    return line;
}

} // namespace

QString TranslateDyNetMLText(const QString& fileName)
{
    TDNSystem document;
    if (!document.LoadFromFile(fileName).ok() || document.MetaMatrixes().Count() == 0) {
        return QString();
    }
    const TDyNetMetaMatrixes metaMatrixes = document.MetaMatrixes();

    // Headers are the union of the property names, so that rows written by name never shift a column.
    bool anyQuestion = false;
    bool anyNode = false;
    TColumnNames itemColumns;
    TColumnNames respondentColumns;
    for (int meta = 0; meta < metaMatrixes.Count(); ++meta) {
        const TDyNetKorvantaQuestions questions = metaMatrixes.GetItem(meta).Korvanta();
        for (int question = 0; question < questions.Count(); ++question) {
            anyQuestion = true;
            const TDyNetKorvantaQuestionItemList items = questions.GetItem(question).ItemList();
            for (int item = 0; item < items.Count(); ++item) {
                const TDyNetProperties properties = items.GetItem(item).Properties();
                for (int property = 0; property < properties.Count(); ++property) {
                    itemColumns.Add(properties.GetItem(property).Name());
                }
            }
        }
        const TDyNetNodes nodeSets = metaMatrixes.GetItem(meta).Nodes();
        for (int nodeSet = 0; nodeSet < nodeSets.Count(); ++nodeSet) {
            const TDyNetNodeList nodes = nodeSets.GetItem(nodeSet).NodeList();
            for (int node = 0; node < nodes.Count(); ++node) {
                anyNode = true;
                const TDyNetProperties properties = nodes.GetItem(node).Properties();
                for (int property = 0; property < properties.Count(); ++property) {
                    respondentColumns.Add(properties.GetItem(property).Name());
                }
            }
        }
    }

    QStringList main = {QStringLiteral("*title"), fileName + QStringLiteral(" Translation"), QString(),
                        QStringLiteral("*item data")};
    main << (anyQuestion ? HeaderLine(QStringLiteral("ID\tName"), itemColumns) : QString());
    QStringList respondents = {QStringLiteral("*respondent data")};
    respondents << (anyNode ? HeaderLine(QStringLiteral("ID"), respondentColumns) : QString());
    QStringList pilesorts = {QStringLiteral("*pilesorts")};

    for (int meta = 0; meta < metaMatrixes.Count(); ++meta) {
        const TDyNetKorvantaQuestions questions = metaMatrixes.GetItem(meta).Korvanta();
        for (int question = 0; question < questions.Count(); ++question) {
            const TDyNetKorvantaQuestionItemList items = questions.GetItem(question).ItemList();
            for (int index = 0; index < items.Count(); ++index) {
                const TDyNetKorvantaQuestionItem item = items.GetItem(index);
                QString line = QuoteToken(item.ID()) + Tab + CellToken(item.Name());
                for (const QString& value : ValuesByName(itemColumns, item.Properties())) {
                    line += Tab + CellToken(value);
                }
                main << line;
            }
        }
    }

    for (int meta = 0; meta < metaMatrixes.Count(); ++meta) {
        const TDyNetNodes nodeSets = metaMatrixes.GetItem(meta).Nodes();
        for (int nodeSet = 0; nodeSet < nodeSets.Count(); ++nodeSet) {
            const TDyNetNodeList nodes = nodeSets.GetItem(nodeSet).NodeList();
            for (int index = 0; index < nodes.Count(); ++index) {
                const TDyNetNode node = nodes.GetItem(index);
                const QString id = QuoteToken(node.ID());
                pilesorts << QString() << QStringLiteral("respondent ") + id;
                QString line = id;
                for (const QString& value : ValuesByName(respondentColumns, node.Properties())) {
                    line += Tab + CellToken(value);
                }
                respondents << line;

                const TDyNetKorvantaResponses responses = node.Responses();
                for (int response = 0; response < responses.Count(); ++response) {
                    const TDyNetKorvantaPiles piles = responses.GetItem(response).Piles();
                    for (int pileIndex = 0; pileIndex < piles.Count(); ++pileIndex) {
                        const TDyNetKorvantaPile pile = piles.GetItem(pileIndex);
                        const QString number = QString::number(pileIndex + 1);
                        if (!pile.Name().isEmpty()) {
                            pilesorts << QStringLiteral("pile label ") + number + QStringLiteral(": ") +
                                             pile.Name();
                        }
                        const TDyNetKorvantaItemList items = pile.Items();
                        if (items.Count() == 0) {
                            continue;
                        }
                        QString pileLine = QStringLiteral("pile ") + number + u':';
                        for (int item = 0; item < items.Count(); ++item) {
                            pileLine += u' ' + QuoteToken(items.GetItem(item).Value());
                        }
                        pilesorts << pileLine;
                    }
                }
            }
        }
    }

    main << QString() << respondents << QString() << pilesorts;
    QString text;
    for (const QString& line : main) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

TResult<std::unique_ptr<QTemporaryFile>> TranslateDyNetML(const QString& fileName, IDyNetHost& host)
{
    const TStatusGuard status(host, QStringLiteral("Translating DyNetML..."));
    const QString text = TranslateDyNetMLText(fileName);
    if (text.isEmpty()) {
        // Also for a document without a meta-matrix: the user learns why nothing opens.
        LogLine(QString::fromLatin1(DyNetInvalidFormatMessage));
        LogShow();
        return std::unique_ptr<QTemporaryFile>();
    }

    auto file =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/OLM_DyNetML_XXXXXX.txt"));
    const QByteArray bytes = text.toUtf8();
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) {
        return TResult<std::unique_ptr<QTemporaryFile>>::Failure(
            QStringLiteral("Cannot write the translation of %1: %2").arg(fileName, file->errorString()));
    }
    file->close();
    return file;
}
