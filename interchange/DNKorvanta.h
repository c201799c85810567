// SPDX-License-Identifier: MIT
// The pile-sort extension of DyNetML: questions with their items, and responses with piles, items and pairs.
#pragma once

#include "interchange/DNComElm.h"
#include "interchange/DNDef.h"

/// \brief An item of a response or of a pile: record "Korvanta_Item".
class TDyNetKorvantaItem : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    // As with every element, the number is the index fixed when the view was made, so after a
    // Delete of an earlier item an older view still shows its former place.
    QString DisplayName() const { return DisplayNameOf("KorvantaItem %d"); }
    QString ID() const { return Get("ID"); }
    void SetID(const QString& value) const { Set("ID", value); }
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    QString Value() const { return Get("Value"); }
    void SetValue(const QString& value) const { Set("Value", value); }
    // Order is kept as text and is neither parsed nor checked here.
    QString Order() const { return Get("Order"); }
    void SetOrder(const QString& value) const { Set("Order", value); }
    // Pile-sort records carry the data type in field "Data_Type"; a text that matches no member,
    // or an empty one, reads as DyNetNoMember (255).
    TDyNetDataTypes DataType() const { return StrToDataType(Get("Data_Type")); }
    void SetDataType(TDyNetDataTypes value) const { Set("Data_Type", DataTypeToStr(value)); }
};
using TDyNetKorvantaItemList = TDyNetList<TDyNetKorvantaItem>;

/// \brief An item of a question, with its attribute values as properties: record "Korvanta_Question_Item".
class TDyNetKorvantaQuestionItem : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("KorvantaQuestionItem %d"); }
    QString ID() const { return Get("ID"); }
    void SetID(const QString& value) const { Set("ID", value); }
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    QString Value() const { return Get("Value"); }
    void SetValue(const QString& value) const { Set("Value", value); }
    QString Order() const { return Get("Order"); }
    void SetOrder(const QString& value) const { Set("Order", value); }
    TDyNetDataTypes DataType() const { return StrToDataType(Get("Data_Type")); }
    void SetDataType(TDyNetDataTypes value) const { Set("Data_Type", DataTypeToStr(value)); }
    // Question items differ from plain items only by these two nested sets; the question-item
    // layout must nest Property and Measure, since Child on a kind the layout does not nest is a
    // programming error.
    TDyNetProperties Properties() const { return TDyNetProperties(Child(TDNSet::Property)); }
    TDyNetMeasures Measures() const { return TDyNetMeasures(Child(TDNSet::Measure)); }
};
using TDyNetKorvantaQuestionItemList = TDyNetList<TDyNetKorvantaQuestionItem>;

/// \brief A pair answer of a response: record "Korvanta_Pair".
class TDyNetKorvantaPair : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    // The first pair added through Add on an empty list shows "KorvantaPair 0", since Add gives
    // the new element the index Count() - 1.
    QString DisplayName() const { return DisplayNameOf("KorvantaPair %d"); }
    QString ID() const { return Get("ID"); }
    void SetID(const QString& value) const { Set("ID", value); }
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    QString Value() const { return Get("Value"); }
    void SetValue(const QString& value) const { Set("Value", value); }
    // PairA, PairB and PairC are free texts; this view neither checks nor resolves them against
    // item IDs.
    QString PairA() const { return Get("PairA"); }
    void SetPairA(const QString& value) const { Set("PairA", value); }
    QString PairB() const { return Get("PairB"); }
    void SetPairB(const QString& value) const { Set("PairB", value); }
    QString PairC() const { return Get("PairC"); }
    void SetPairC(const QString& value) const { Set("PairC", value); }
    TDyNetDataTypes DataType() const { return StrToDataType(Get("Data_Type")); }
    void SetDataType(TDyNetDataTypes value) const { Set("Data_Type", DataTypeToStr(value)); }
};
using TDyNetKorvantaPairs = TDyNetList<TDyNetKorvantaPair>;

/// \brief One pile of a response, named by its label: record "Korvanta_Pile".
class TDyNetKorvantaPile : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("KorvantaPile %d"); }
    // The pile's label is its Name field; this view reads and writes no other field of the pile.
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    // Each pile owns its own Korvanta_Item set, separate from the response's ItemList, so the same
    // item listed in both is two records, and an edit to one leaves the other unchanged.
    TDyNetKorvantaItemList Items() const { return TDyNetKorvantaItemList(Child(TDNSet::KorvantaItem)); }
};
using TDyNetKorvantaPiles = TDyNetList<TDyNetKorvantaPile>;

/// \brief A node's answer to one question: record "Korvanta_Response".
class TDyNetKorvantaResponse : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("KorvantaResponse %d"); }
    // Response_ID and ID are separate fields, as are Question_Name and Name; each getter reads
    // only its own field.
    QString ResponseID() const { return Get("Response_ID"); }
    void SetResponseID(const QString& value) const { Set("Response_ID", value); }
    QString QuestionName() const { return Get("Question_Name"); }
    void SetQuestionName(const QString& value) const { Set("Question_Name", value); }
    QString ID() const { return Get("ID"); }
    void SetID(const QString& value) const { Set("ID", value); }
    QString Value() const { return Get("Value"); }
    void SetValue(const QString& value) const { Set("Value", value); }
    QString Order() const { return Get("Order"); }
    void SetOrder(const QString& value) const { Set("Order", value); }
    TDyNetDataTypes DataType() const { return StrToDataType(Get("Data_Type")); }
    void SetDataType(TDyNetDataTypes value) const { Set("Data_Type", DataTypeToStr(value)); }
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    // ItemList, Piles and Pairs are three independent nested sets of the response record; deleting
    // the response through its list deletes all three, with every pile's items.
    TDyNetKorvantaItemList ItemList() const { return TDyNetKorvantaItemList(Child(TDNSet::KorvantaItem)); }
    TDyNetKorvantaPiles Piles() const { return TDyNetKorvantaPiles(Child(TDNSet::KorvantaPile)); }
    TDyNetKorvantaPairs Pairs() const { return TDyNetKorvantaPairs(Child(TDNSet::KorvantaPair)); }
};
using TDyNetKorvantaResponses = TDyNetList<TDyNetKorvantaResponse>;

/// \brief A question with its items: record "Korvanta_Question".
class TDyNetKorvantaQuestion : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("KorvantaQuestion %d"); }
    QString ID() const { return Get("ID"); }
    void SetID(const QString& value) const { Set("ID", value); }
    QString QuestionName() const { return Get("Question_Name"); }
    void SetQuestionName(const QString& value) const { Set("Question_Name", value); }
    // The stored text is trimmed of characters up to 32 and A-Z lower-cased before the exact
    // match, so surrounding spaces and letter case do not matter; an empty field gives 255.
    TDyNetQuestionTypes QuestionType() const { return StrToQuestionType(Get("Question_Type")); }
    // A value outside TDyNetQuestionTypes is stored as the empty text.
    void SetQuestionType(TDyNetQuestionTypes value) const { Set("Question_Type", QuestionTypeToStr(value)); }
    // Getter and setter both use field "Korvanta_Question_Text", not "Question_Text".
    QString QuestionText() const { return Get("Korvanta_Question_Text"); }
    void SetQuestionText(const QString& value) const { Set("Korvanta_Question_Text", value); }
    TDyNetKorvantaQuestionItemList ItemList() const
    {
        // This list views Korvanta_Question_Item records, a different layout from the
        // Korvanta_Item records of responses and piles, with properties and measures added.
        return TDyNetKorvantaQuestionItemList(Child(TDNSet::KorvantaQuestionItem));
    }
};
using TDyNetKorvantaQuestions = TDyNetList<TDyNetKorvantaQuestion>;
