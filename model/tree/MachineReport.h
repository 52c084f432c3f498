#pragma once

#include <json/value.h>

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A machine template: a picture with measuring points placed on it and, for every point,
// which of ten standard measurements it gets. One JSON file per template, with a JPEG copy
// of its picture beside it, in the machine templates folder.
class MachineReport {
public:
    // The ten measurements, in the order of the flags.
    enum Flag : int {
        kVelRms,
        kVel0P,
        kAccRms,
        kAcc0P,
        kDemodRms,
        kDemod0P,
        kDispRms,
        kDisp0P,
        kDispPP,
        kTemp,
        kFlagCount
    };
    // The JSON key of a flag.
    static const char* FlagKey(int flag);
    // The row text of a flag (the database texts, so it follows the chosen language).
    static QString FlagText(int flag);

    // One node: a measuring point or a group of nodes.
    class Item {
    public:
        Item();
        virtual ~Item();
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        QString m_Name;
        int32_t m_bPoint = 1;
        int32_t m_bEnabled = 1;
        // Relative to the drawn image: 0 its left (top) edge, 1 its right (bottom) edge.
        double m_X = 0.0;
        double m_Y = 0.0;
        // The tree item the last generation made for this node; 0 for none.
        int32_t m_DbId = 0;
        std::array<int32_t, kFlagCount> m_Flags{};
        std::vector<std::unique_ptr<Item>> m_Children;

        bool IsPoint() const { return m_bPoint != 0; }
        int FlagSum() const;
        // The points below, depth first; groups give their own points, the item itself is
        // not taken.
        void CollectPoints(std::vector<Item*>& out) const;
        std::vector<Item*> CollectPoints() const;
        bool HasEnabledPoint() const;
        // Removes and frees the point from the group that holds it; false when not found.
        bool RemovePoint(const Item* point);
        // A new item appended to the children.
        Item* AddChild(std::unique_ptr<Item> child);
    };

    MachineReport();
    virtual ~MachineReport();
    MachineReport(const MachineReport&) = delete;
    MachineReport& operator=(const MachineReport&) = delete;

    QString m_Image;
    // A group: its name is the template's, its id the machine generated last.
    Item m_Root;
    QString m_Customer;
    QString m_Company;
    // The JSON file read or last written; empty before the first write.
    QString m_FilePath;

    const QString& GetName() const { return m_Root.m_Name; }
    void SetName(const QString& name) { m_Root.m_Name = name; }

    // Null when the file can't be read or parsed, or holds members of the wrong type.
    static std::unique_ptr<MachineReport> LoadFromFile(const QString& path);
    // Null on a parse error; the file path stays empty.
    static std::unique_ptr<MachineReport> FromJsonText(const QString& text);
    // Never null; throws Json::LogicError for members that can't be converted.
    static std::unique_ptr<MachineReport> FromJson(const Json::Value& value);
    Json::Value ToJson() const;
    // Styled with tab indentation, as the generated machine keeps it.
    QString ToJsonText() const;

    // The picture to load: Image, or Image beside the template file when Image names no file.
    QString GetImagePath() const;

    // The file base for the name: the name made a valid file name.
    static QString FileBaseOf(const QString& name);
    // Where a save writes: the templates folder with the name's file base and ".json";
    // when that file belongs to another template of others, "_2", "_3" ... is added to the
    // base. The template's own file keeps its name.
    QString SavePathAmong(const std::vector<const MachineReport*>& others) const;
    // The picture copy beside a JSON path (".jpg" in place of ".json").
    static QString PicturePathOf(const QString& jsonPath);
    // Re-encodes the picture at the source path as a JPEG file; false when it can't be
    // loaded. Pictures need the GUI library, so the caller brings it.
    using PictureCopy = std::function<bool(const QString& source, const QString& jpegPath)>;
    // Writes the picture copy and the JSON file to the path that SavePathAmong gives; Image
    // becomes the copy's path, also when the picture did not load. False when the JSON file
    // can't be written, which leaves the file path as it was.
    bool Save(const std::vector<const MachineReport*>& others, const PictureCopy& copyPicture);
};

// Every "*.json" file of the machine templates folder that reads, in the folder's order.
std::vector<std::unique_ptr<MachineReport>> ListMachineTemplates();
