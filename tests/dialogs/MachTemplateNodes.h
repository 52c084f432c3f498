#pragma once

// Machine templates of the tests written as their files hold them: points and groups with
// their positions, enabled states, flags and ids.
#include "tests/dialogs/MachTemplateTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace machtest {

// A template item: a point with its position, enabled state, flags and id, or a group.
struct Node {
    QString name;
    bool point = true;
    double x = 0.5, y = 0.5;
    int enabled = 1;
    std::vector<int> flags; // the flags set; all others cleared
    int id = 0;
    std::vector<Node> children;
};

inline Node Point(const QString& name, double x, double y, std::vector<int> flags = {}, int enabled = 1,
                  int id = 0) {
    return {name, true, x, y, enabled, std::move(flags), id, {}};
}
inline Node Group(const QString& name, std::vector<Node> children) {
    return {name, false, -1, -1, 1, {}, 0, std::move(children)};
}

inline QJsonArray ItemsJson(const std::vector<Node>& nodes) {
    QJsonArray items;
    for (const Node& node : nodes) {
        QJsonObject object{{"Name", node.name}, {"X", node.x}, {"Y", node.y}, {"Enabled", node.enabled}};
        if (node.id)
            object["OrvexId"] = node.id;
        for (int flag = 0; flag < MachineReport::kFlagCount; ++flag)
            object[MachineReport::FlagKey(flag)] =
                std::find(node.flags.begin(), node.flags.end(), flag) != node.flags.end() ? 1 : 0;
        if (!node.point)
            object["Items"] = ItemsJson(node.children);
        items.append(object);
    }
    return items;
}

inline std::vector<int> AllFlags() {
    std::vector<int> flags;
    for (int flag = 0; flag < MachineReport::kFlagCount; ++flag)
        flags.push_back(flag);
    return flags;
}

// The template file of the name with the nodes over the picture.
inline QByteArray TemplateJson(const QString& name, const QString& picture, const std::vector<Node>& nodes,
                               int rootId = 0) {
    QJsonObject root{{"Name", name},
                     {"Image", picture},
                     {"Customer", "Old customer"},
                     {"Company", "Old company"},
                     {"Items", ItemsJson(nodes)}};
    if (rootId)
        root["OrvexId"] = rootId;
    return QJsonDocument(root).toJson();
}

} // namespace machtest
