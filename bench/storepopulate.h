#pragma once

// Writes a profile store with the schemes of schemedata.h straight through the profile store, one save
// per table: the rows are what SaveSetting writes (user id 0, as before any dialog has loaded), without
// its cost per scheme. Shared by the benchmarks that need a store of a given size.

#include "schemedata.h"

#include "hostenv/userprofile.h"
#include "platform/recordset.h"
#include "profilestore/common/profiledictionary.h"
#include "schemes/settingstables.h"

namespace OrdwenBench {

inline QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

inline Ordwen::ComPtr<Ordwen::Recordset> openTable(const QList<Ordwen::SettingsColumn> &columns)
{
    using namespace Ordwen;
    ComPtr<Recordset> t = Recordset::create();
    for (const SettingsColumn &c : columns)
        t->appendField(FieldDef {c.name, c.type, c.definedSize, c.attributes});
    t->open();
    return t;
}

inline void storeSection(const QString &section, const Ordwen::ComPtr<Ordwen::Recordset> &table)
{
    using namespace Ordwen;
    ComPtr<HostEnv::UserProfile> profile = HostEnv::UserProfile::create();
    profile->load(SettingsStore::appKey(), section);
    profile->dictionary()->setItem(section, Variant(table->asDispatch()));
    profile->save(SettingsStore::appKey(), section);
}

/// Writes schemes 1 to `count` into the store the host environment points at (0: three empty tables).
inline void populate(int count)
{
    using namespace Ordwen;
    ComPtr<Recordset> main = openTable(mainTableColumns());
    ComPtr<Recordset> colors = openTable(colorTableColumns());
    ComPtr<Recordset> fonts = openTable(fontTableColumns());
    const qint64 userId = 0;
    for (int i = 1; i <= count; ++i) {
        const SchemeData s = makeScheme(schemeName(i), i);
        const QString name = qs(s.name);
        QList<Variant> row;
        row.reserve(53);
        row.append(Variant::null()); // main rows leave FUserID empty
        row.append(name);
        for (const std::string &c : s.captions)
            row.append(qs(c));
        for (const std::string &t : s.titles)
            row.append(qs(t));
        for (float l : s.lengths)
            row.append(l);
        for (float w : s.colWidths)
            row.append(w);
        row.append(s.printCy);
        row.append(s.printQty);
        row.append(qint64(s.linesPerNote));
        row.append(qint64(s.viewRmb));
        row.append(qs(s.adjustVoucher));
        row.append(qs(s.adjustPeriod));
        main->appendRow(row);
        for (int c = 0; c < ColorCount; ++c)
            colors->appendRow({userId, name, qint64(c + 1), qint64(s.colors[c])});
        for (int f = 0; f < FontCount; ++f) {
            const FontData &font = s.fonts[f];
            fonts->appendRow({userId, name, qint64(f + 1), qs(font.name), float(font.size), font.italic, font.bold});
        }
    }
    storeSection(SettingsStore::mainSection(), main);
    storeSection(SettingsStore::colorSection(), colors);
    storeSection(SettingsStore::fontSection(), fonts);
}

} // namespace OrdwenBench
