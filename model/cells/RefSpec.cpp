#include "model/cells/RefSpec.h"

#include <cfloat>

SDS_FLOAT::SDS_FLOAT() : XML_Node(QStringLiteral("SDS_FLOAT")) {
    SDS_FLOAT::DeclareItems();
}

SDS_FLOAT::SDS_FLOAT(float value) : SDS_FLOAT() {
    fVal = value;
}

void SDS_FLOAT::DeclareItems() {
    fVal = FLT_MAX;
    AddItem(QStringLiteral("fVal"), &fVal, uint32_t(sizeof fVal), XmlFloatToText, XmlTextToFloat);
}

RefSpec::RefSpec() : XML_Node(QStringLiteral("RefSpec")) {
    RefSpec::DeclareItems();
}

void RefSpec::DeclareItems() {
    XmlAddInt(*this, "Ver", Ver, 1);
    XmlAddInt(*this, "Defined", Defined, 0);
    XmlAddDouble(*this, "Tol_Hor_Hz", Tol_Hor_Hz, 0);
    XmlAddDouble(*this, "TolVer_Minus", TolVer_Minus, 0);
    XmlAddDouble(*this, "TolVer_Plus", TolVer_Plus, 150.0);
    XmlAddDouble(*this, "SpeedHz", SpeedHz, DBL_MAX);
    XmlAddBinary(*this, "Time", Time, uint64_t(0));
    XmlAddDouble(*this, "StepHz", StepHz, 0);
    XmlAddDouble(*this, "FirstLineHz", FirstLineHz, 0);
    // The list keeps its lines when the defaults are set again.
    AddItem(QStringLiteral("lines"), &lines, 0, XmlItemVectToText, XmlItemVectFromText<SDS_FLOAT>);
}
