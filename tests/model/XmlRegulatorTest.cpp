// The list elements and the saving regulator of the cell parameters, as the XML core writes
// and reads them.
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"

#include <climits>

#include <gtest/gtest.h>

// The inner elements end in a line break, but none follows the opening tag of the root, and empty
// lists are written as empty elements. The default saving interval of 21600 s is 6 hours.
TEST(XmlRegulator, DefaultTextHasTheElevenItemsInOrder) {
    const XmlRegulator reg;
    EXPECT_EQ(reg.ToText().toStdString(),
              "<XmlRegulator><allReadings>0</allReadings>\n<intervalOnly>0</intervalOnly>\n"
              "<saveIntervalSec>21600</saveIntervalSec>\n<abs></abs>\n<rel></rel>\n<min></min>\n"
              "<saveMinIntervalSec>0</saveMinIntervalSec>\n<QuantifierType>0</QuantifierType>\n"
              "<loglvl>0</loglvl>\n<logSummaryIntervalSec>3600</logSummaryIntervalSec>\n"
              "<specHipass>1</specHipass>\n</XmlRegulator>\n");
}

TEST(XmlRegulator, ListsOfDoublesReadBackAndCopy) {
    XmlRegulator reg;
    reg.saveIntervalSec = 600;
    reg.abs.Add(new SDS_DOUBLE(0.25));
    // An element made without a value holds DBL_MAX, which the text writes as MAX and the copy
    // keeps as a number.
    reg.min.Add(new SDS_DOUBLE());
    XmlRegulator copy;
    reg.CopyTo(&copy);
    EXPECT_EQ(copy.saveIntervalSec, 600);
    ASSERT_EQ(copy.abs.GetCount(), 1);
    EXPECT_EQ(copy.abs[0]->dVal, 0.25);
    ASSERT_EQ(copy.min.GetCount(), 1);
    EXPECT_EQ(copy.min[0]->dVal, DBL_MAX);
    EXPECT_EQ(copy.rel.GetCount(), 0);
    EXPECT_TRUE(
        reg.ToText().contains(QStringLiteral("<min><SDS_DOUBLE><dVal>MAX</dVal>\n</SDS_DOUBLE>\n</min>")));
}

// An integer element without a value holds INT_MAX. FromText must take the element in the form
// that ToText writes, line breaks included.
TEST(SdsInt, ElementAndDefault) {
    const SDS_INT none;
    EXPECT_EQ(none.iVal, INT_MAX);
    EXPECT_EQ(SDS_INT(7).ToText(), QStringLiteral("<SDS_INT><iVal>7</iVal>\n</SDS_INT>\n"));
    SDS_INT read;
    read.FromText(QStringLiteral("<SDS_INT><iVal>-3</iVal>\n</SDS_INT>\n"));
    EXPECT_EQ(read.iVal, -3);
}
