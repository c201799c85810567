// SPDX-License-Identifier: MIT
// The DyNetML document: meta-matrices over an owned record tree, loaded from and saved to XML files.
#pragma once

#include "interchange/DNComElm.h"
#include "interchange/DNDef.h"
#include "interchange/DNGraph.h"
#include "interchange/DNKorvanta.h"
#include "interchange/DNNodes.h"

#include "core/uResult.h"

#include <QByteArray>
#include <QString>

/// \brief One meta-matrix: record "MetaMatrix" of the document's top record set.
class TDyNetMetaMatrix : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("MetaMatrix %d"); }
    QString TimePeriod() const { return Get("TimePeriod"); }
    void SetTimePeriod(const QString& value) const { Set("TimePeriod", value); }
    TDyNetProperties Properties() const { return TDyNetProperties(Child(TDNSet::Property)); }
    TDyNetMeasures Measures() const { return TDyNetMeasures(Child(TDNSet::Measure)); }
    TDyNetNodes Nodes() const { return TDyNetNodes(Child(TDNSet::NodeSet)); }
    TDyNetNetworks Networks() const { return TDyNetNetworks(Child(TDNSet::Graph)); }
    TDyNetKorvantaQuestions Korvanta() const
    {
        return TDyNetKorvantaQuestions(Child(TDNSet::KorvantaQuestion));
    }
};
using TDyNetMetaMatrixes = TDyNetList<TDyNetMetaMatrix>;

/// The empty document every new document starts from and every saved file is built on.
QByteArray DyNetEmptyDocument();

/// \brief A DyNetML document. Created empty (no meta-matrix); a load replaces the whole tree only when it
/// succeeds; a save writes the whole tree into a new file that replaces the target only when complete.
class TDNSystem
{
public:
    TDNSystem();
    TDNSystem(const TDNSystem&) = delete;
    TDNSystem& operator=(const TDNSystem&) = delete;

    /// The top list. Element views taken before a load are invalid after it.
    TDyNetMetaMatrixes MetaMatrixes() { return TDyNetMetaMatrixes(&m_top); }
    const TDNRecordSet& DataSet() const { return m_top; }

    bool Active() const { return m_active; }
    /// Setting true loads XMLDataFile (nothing when it is empty); false clears the flag, keeping the tree.
    TStatus SetActive(bool active);
    const QString& XMLDataFile() const { return m_xmlDataFile; }
    /// A different name clears the active flag; an equal name changes nothing.
    void SetXMLDataFile(const QString& fileName);

    /// Sets XMLDataFile, then loads it. Fails, keeping the previous tree, on a file that cannot be read, is
    /// not well-formed XML or whose root is not "DynamicNetwork".
    TStatus LoadFromFile(const QString& fileName);
    /// Writes the document as DyNetML: built and tidied in a temporary file beside the target, which then
    /// replaces it. On any failure the target is left as it was.
    TStatus SaveToFile(const QString& fileName) const;
    /// The document as the saved file's bytes (tidied, CR LF line ends).
    TResult<QByteArray> SaveToBytes() const;

    /// How many XML elements, attributes, texts, comments and instructions the last load met that the
    /// document does not hold; they would be lost by a save, so a merge must refuse such a document.
    int UnmappedCount() const { return m_unmappedCount; }
    /// Where the first unmapped content was met, e.g. "element nodeclass in MetaMatrix", for messages.
    const QString& FirstUnmapped() const { return m_firstUnmapped; }

private:
    TDNRecordSet m_top{TDNSet::MetaMatrix};
    QString m_xmlDataFile;
    bool m_active = false;
    int m_unmappedCount = 0;
    QString m_firstUnmapped;
};
