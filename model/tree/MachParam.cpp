/*
 * Reads and writes the machine data of a branch directly in a JSON value that belongs to someone
 * else, which must outlive the view. Getters go through Member, which adds nothing to the value,
 * and report an absent or wrongly typed entry as empty text, -1 or false. Setters go through
 * Object, which makes the value an object when needed, and do nothing on a null pointer.
 */
#include "model/tree/MachParam.h"

#include "core/PhysicalUnitUtils.h"
#include "model/tree/TreeXml.h"

#include <cstring>

JMachParam::JMachParam(XmlTreeParams& params) : m_pValue(&params.MachParam) {}

const Json::Value* JMachParam::Member(const char* key) const {
    if (!m_pValue || !m_pValue->isObject())
        return nullptr;
    return m_pValue->find(key, key + std::strlen(key));
}

// Dereferences m_pValue unchecked, so setters test it first. A value of another type is replaced
// and its content lost.
Json::Value& JMachParam::Object() {
    if (!m_pValue->isObject())
        *m_pValue = Json::Value(Json::objectValue);
    return *m_pValue;
}

QString JMachParam::GetText(const char* key) const {
    const Json::Value* v = Member(key);
    return v && v->isString() ? QString::fromStdString(v->asString()) : QString();
}

void JMachParam::SetText(const char* key, const QString& text) {
    if (m_pValue)
        Object()[key] = text.toStdString();
}

double JMachParam::GetNumber(const char* key) const {
    const Json::Value* v = Member(key);
    return v && v->isNumeric() ? v->asDouble() : -1.0;
}

double JMachParam::GetConverted(const char* key, const k220::PhysicalUnit& stored,
                                const k220::PhysicalUnit& unit) const {
    const Json::Value* v = Member(key);
    if (!v || !v->isNumeric())
        return -1.0;
    double value = v->asDouble();
    // Negative numbers are refused before converting, as -1 stands for absent. A stored 1500 RPM
    // asked for in Hz gives 25.
    if (value < 0 || !CanConvertUnits(stored, unit) || !ConvertUnitValue(value, stored, unit))
        return -1.0;
    return value;
}

void JMachParam::SetNumber(const char* key, double value) {
    if (m_pValue)
        Object()[key] = value;
}

double JMachParam::GetRatedPower(const k220::PhysicalUnit& unit) const {
    return GetConverted("rp", k220::UnitKilowatt, unit);
}

double JMachParam::GetRatedSpeed(const k220::PhysicalUnit& unit) const {
    return GetConverted("rs", k220::UnitRpm, unit);
}

double JMachParam::GetSupplyFrequency(const k220::PhysicalUnit& unit) const {
    return GetConverted("freq", k220::UnitHz, unit);
}

bool JMachParam::GetVfd() const {
    const Json::Value* v = Member("vfd");
    // Only a JSON boolean counts; a stored number 1 reads as false.
    return v && v->isBool() && v->asBool();
}

void JMachParam::SetVfd(bool vfd) {
    if (m_pValue)
        Object()["vfd"] = vfd;
}
