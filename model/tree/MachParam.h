#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <json/value.h>

class XmlTreeParams;

// A view on the machine data of a branch ("MachParam" of its parameters); owns nothing.
// Members: "man", "model", "sn", "desc" (texts), "rp" (kW), "rs" (RPM), "freq" (Hz), "vfd".
class JMachParam {
public:
    explicit JMachParam(Json::Value* value) : m_pValue(value) {}
    explicit JMachParam(XmlTreeParams& params);
    virtual ~JMachParam() = default;

    QString GetManufacturer() const { return GetText("man"); }
    QString GetModel() const { return GetText("model"); }
    QString GetSerialNumber() const { return GetText("sn"); }
    QString GetDescription() const { return GetText("desc"); }
    void SetManufacturer(const QString& text) { SetText("man", text); }
    void SetModel(const QString& text) { SetText("model", text); }
    void SetSerialNumber(const QString& text) { SetText("sn", text); }
    void SetDescription(const QString& text) { SetText("desc", text); }

    // The stored number, -1 when absent.
    double GetRatedPower() const { return GetNumber("rp"); }
    double GetRatedSpeed() const { return GetNumber("rs"); }
    double GetSupplyFrequency() const { return GetNumber("freq"); }
    // Converted from kW, RPM or Hz; -1 when absent, negative or not convertible.
    double GetRatedPower(const k220::PhysicalUnit& unit) const;
    double GetRatedSpeed(const k220::PhysicalUnit& unit) const;
    double GetSupplyFrequency(const k220::PhysicalUnit& unit) const;
    void SetRatedPower(double kw) { SetNumber("rp", kw); }
    void SetRatedSpeed(double rpm) { SetNumber("rs", rpm); }
    void SetSupplyFrequency(double hz) { SetNumber("freq", hz); }

    // False when absent.
    bool GetVfd() const;
    void SetVfd(bool vfd);

private:
    QString GetText(const char* key) const;
    void SetText(const char* key, const QString& text);
    double GetNumber(const char* key) const;
    double GetConverted(const char* key, const k220::PhysicalUnit& stored,
                        const k220::PhysicalUnit& unit) const;
    void SetNumber(const char* key, double value);
    // The member when the value is an object holding it, else null.
    const Json::Value* Member(const char* key) const;
    // The value made an object first when it is not one.
    Json::Value& Object();

    Json::Value* m_pValue; // not owned
};
