/*
 * Ties the fields of two XML nodes to named items and gives each item its default. Each default
 * constructor names its node and then calls its own DeclareItems, so the items are declared by the
 * time construction ends.
 */
#include "model/cells/XmlRegulator.h"

#include <cfloat>

SDS_DOUBLE::SDS_DOUBLE() : XML_Node(QStringLiteral("SDS_DOUBLE")) {
    SDS_DOUBLE::DeclareItems();
}

SDS_DOUBLE::SDS_DOUBLE(double value) : SDS_DOUBLE() {
    // The delegated constructor has already declared dVal with its DBL_MAX default when this
    // assignment runs.
    dVal = value;
}

void SDS_DOUBLE::DeclareItems() {
    XmlAddDouble(*this, "dVal", dVal, DBL_MAX);
}

XmlRegulator::XmlRegulator() : XML_Node(QStringLiteral("XmlRegulator")) {
    XmlRegulator::DeclareItems();
}

void XmlRegulator::DeclareItems() {
    XmlAddInt(*this, "allReadings", allReadings, 0);
    XmlAddInt(*this, "intervalOnly", intervalOnly, 0);
    XmlAddInt(*this, "saveIntervalSec", saveIntervalSec, 21600);
    XmlAddList(*this, "abs", abs);
    XmlAddList(*this, "rel", rel);
    XmlAddList(*this, "min", min);
    XmlAddInt(*this, "saveMinIntervalSec", saveMinIntervalSec, 0);
    XmlAddInt(*this, "QuantifierType", QuantifierType, 0);
    XmlAddInt(*this, "loglvl", loglvl, 0);
    XmlAddInt(*this, "logSummaryIntervalSec", logSummaryIntervalSec, 3600);
    XmlAddInt(*this, "specHipass", specHipass, 1);
}
