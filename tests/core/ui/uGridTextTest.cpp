// SPDX-License-Identifier: MIT
#include "core/ui/uGridText.h"

#include "platform/uStringGridStore.h"

#include <gtest/gtest.h>

TEST(MakeGridText, JoinsTheBlocksOfRowsInOrderAfterTheHead)
{
    // 70 rows: three blocks of rows, the last one short.
    struct TCase
    {
        int Rows;
        QByteArray Before;
    };
    // 1, 32 and 70 rows are tried with no head, with "head\r\n" and with "*matrix\r\n". The head
    // appears only in Bytes.
    for (const TCase& c :
         {TCase{1, QByteArray()}, TCase{32, QByteArray("head\r\n")}, TCase{70, "*matrix\r\n"}}) {
        TStringGridStore store;
        store.SetColCount(2);
        store.SetRowCount(c.Rows);
        QByteArray expected = c.Before;
        for (int row = 0; row < c.Rows; ++row) {
            // é is two bytes in UTF-8, so a byte count can never be mistaken for a character
            // count.
            store.SetText(0, row, QStringLiteral("\u00e9%1").arg(row)); // two bytes in UTF-8
            store.SetText(1, row, QString::number(row * 2));
            // The expected bytes are built by hand: UTF-8 text, TAB between the two cells, CR LF
            // after each row.
            expected += "\xc3\xa9" + QByteArray::number(row) + '\t' + QByteArray::number(row * 2) + "\r\n";
        }
        const TGridText made = MakeGridText(store, c.Before);
        EXPECT_EQ(made.Bytes, expected) << c.Rows << " rows";
        // Text is the UTF-8 text without the head, so it matches the expected bytes once the
        // head's length is cut off.
        EXPECT_EQ(made.Text.toUtf8(), expected.mid(c.Before.size())) << c.Rows << " rows";
    }
}
