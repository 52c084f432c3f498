/*
 * Holds the parts common to instruments: the route lookup and set-up, the message list, and the
 * shortening of tree paths to a display's length. Messages gather through AddMessage until
 * ShowMessages shows them together and clears them. BuildRoutePathText collects the names along a
 * tree item's path and tries ever shorter forms, ending as soon as one fits.
 */
#include "instruments/framework/Instrument.h"

#include "core/texts/StrCommon.h"
#include "instruments/framework/InstrumentUi.h"
#include "model/tree/TreeItem.h"

#include <array>

CInstrument::~CInstrument() = default;

bool CInstrument::HasRouteNamed(const QString& name) {
    InstrumentProjectList* projects = GetProjects();
    if (!projects)
        return false;
    for (const std::unique_ptr<CInstrumentProject>& project : *projects)
        if (project && project->GetProjectType() == PROJECT_ROUTE && project->GetName() == name)
            return true;
    return false;
}

QString CInstrument::GetMessagesText() const {
    QString text;
    for (const QString& message : m_messages)
        text += message + u';';
    return text;
}

QString CInstrument::GetMessageLines() const {
    QString text;
    for (const QString& message : m_messages)
        text += message + QStringLiteral("\r\n");
    return text;
}

CInstrumentRoute* CInstrument::CreateRouteWithParams(const QString& name, const RouteParams& params) {
    CInstrumentRoute* route = CreateRouteProject(name);
    // selection and includeAlarmed steer CInstrumentRoute::CheckAndAddCell, so they have to be set
    // before cells are added.
    if (route) {
        route->selection = params.selection;
        route->includeAlarmed = params.includeAlarmed != 0;
        route->referenceKind = params.referenceKind;
    }
    return route;
}

namespace {

struct Abbreviation {
    int length; // every ancestor longer than this ...
    int head;   // keeps its first characters,
    int tail;   // its last ones, and full stops between
};

// Highest ancestor first, the item's own name (the first of the parts) last and always whole.
QString JoinParts(const QStringList& parts, const Abbreviation* cut) {
    QString text;
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const QString& part = parts[i];
        if (cut && i > 0 && part.size() > cut->length)
            text += part.left(cut->head) + QString(cut->length - cut->head - cut->tail, u'.')
                + part.right(cut->tail);
        else
            text += part;
        if (i > 0)
            text += u'/';
    }
    return text;
}

} // namespace

QString BuildRoutePathText(const I_TreeItem* item, const I_TreeItem* stop, int maxLength) {
    if (!item)
        return {};
    QStringList parts;
    // The item itself always takes part, its ancestors as they are marked.
    item->CollectRoutePathTexts(parts, stop, true);
    QString text = JoinParts(parts, nullptr);
    if (text.size() <= maxLength)
        return text;
    // Each step allows a shorter ancestor, the gap filled with full stops: under {9, 3, 4} the ten
    // characters of "Gearbox-12" become "Gea..x-12", and names of nine or fewer stay as they are.
    static constexpr std::array<Abbreviation, 8> kSteps{
        {{9, 3, 4}, {8, 3, 3}, {7, 2, 3}, {6, 2, 3}, {5, 2, 2}, {4, 1, 2}, {3, 1, 1}, {2, 1, 0}}};
    for (const Abbreviation& step : kSteps) {
        text = JoinParts(parts, &step);
        if (text.size() <= maxLength)
            return text;
    }
    const Abbreviation last = kSteps[5];
    // No step was short enough, so names lose characters from the end, the longest first and the
    // item's own name on a tie. For "Motor/Bearing" and a limit of 8, the last step gives
    // "M./Bearing" with 10; the loop then cuts the names down to "Moto/Bea". A pass may leave the
    // text as long as before, since an ancestor above 4 characters is shown as 4.
    while (text.size() > maxLength) {
        qsizetype longest = 0;
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (parts[i].size() > parts[longest].size())
                longest = i;
        // Nothing left to cut: the separators alone are too long.
        if (parts.isEmpty() || parts[longest].isEmpty())
            return text.left(maxLength);
        parts[longest].chop(1);
        text = JoinParts(parts, &last);
    }
    return text;
}

bool CInstrument::ShowMessages() {
    if (m_messages.isEmpty())
        return false;
    InstrumentMessageBox(GetMessageLines(), g_strCommon.Error, instrui::kOk | instrui::kIconError);
    ClearMessages();
    return true;
}
