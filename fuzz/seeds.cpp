// fx_fuzz_seeds OUTDIR: writes the seed corpora of the fuzz targets, one folder per target, from real data
// rather than files kept in git: the example plate opened and recognised by the plug-in (the main job's
// session), its records, its solid's BRep text, the settings file the cycle wrote, the UI texts and a STEP
// example with the reader's reply; the shipped tables, tool libraries, material files and sessions; the
// import fixtures of the tests (SDT tables, STEP hole features); the part's entity bodies, operation rows
// and a tool list.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "fuzz_support.h"
#include "host/api.h"
#include "host/db/blob_pack.h"
#include "host/db/entity_codec.h"
#include "host/db/geometry_seal.h"
#include "host/geom/brep_text.h"
#include "host/geom/step_io.h"
#include "host/geom/step_process.h"
#include "host/ops/ops_part.h"
#include "host/tools/part_tools.h"
#include "host/tools/tool_library.h"
#include "hostapp/plugin_module.h"
#include "hostapp/session_runner.h"
#include "plugin/base/part_record.h"
#include "plugin/cycle/records.h"
#include "plugin/base/views_list.h"
#include "plugin/model/db_file_chunk.h"
#include "plugin/model/feature_mark.h"
#include "plugin/model/tree_codec.h"
#include "plugin/module/exports.h"
#include "plugin/services/settings.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"

namespace {

// The names of the records read back from the part after the session. A name's place in this array
// is the index byte its cycle_records seed starts with, so reordering the array changes those
// seeds.
const char* const kCycleRecords[] = {"DRLUd66", "DRLTd66", "DFTUd05", "DFTTd05", "DREVddd", "TLSTd05",
                                     "TSEQd05", "DRLPp01"};

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// Reads the part record of that name into a fresh vector. Callers treat an empty result as no
// record of that name on the part.
std::vector<std::uint8_t> record(const char* name) {
    std::vector<std::uint8_t> payload;
    readPartRecord(name, payload);
    return payload;
}

// Puts the kind byte in front, which the targets that hold several readers use to pick one. The
// bytes are taken by value, so the caller's vector is left as it was.
std::vector<std::uint8_t> withKind(std::uint8_t kind, std::vector<std::uint8_t> bytes) {
    bytes.insert(bytes.begin(), kind);
    return bytes;
}

// A row as the part-rows target takes it: an optional kind byte, a 32-bit length and the bytes.
void appendRow(std::vector<std::uint8_t>& out, std::string_view bytes, int kind = -1) {
    // Kind -1, the default, leaves the byte out. The tool rows go without one, while each
    // operation row carries its own.
    if (kind >= 0) out.push_back(static_cast<std::uint8_t>(kind));
    // The length is written lowest byte first, so a 300-byte row gets 2C 01 00 00.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(bytes.size() >> (8 * k)));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The part-file target's seeds: the first blob of each query of a saved part, after the byte picking it.
void writePartFileSeeds(const std::string& out, const std::string& part) {
    // A query's index in this array is the byte written in front of its blob. A new query
    // therefore goes at the end, so the other queries keep their bytes.
    const char* const queries[] = {"SELECT value FROM meta WHERE key = 'state'", "SELECT matrix FROM views WHERE number = 1",
                                   "SELECT matrix FROM views WHERE number = 8",
                                   "SELECT body FROM named_views ORDER BY pos LIMIT 1",
                                   "SELECT name FROM levels ORDER BY level LIMIT 1",
                                   "SELECT body FROM named_views ORDER BY pos DESC LIMIT 1"};
    sqlite3* db = nullptr;
    // The part is opened read-only. A part that fails to open gives no part_file seeds.
    if (sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (std::size_t k = 0; k < std::size(queries); ++k) {
            sqlite3_stmt* row = nullptr;
            // A query that fails to prepare or finds no row is skipped, so the seed names can have
            // gaps: part_3 may exist without part_2.
            if (sqlite3_prepare_v2(db, queries[k], -1, &row, nullptr) == SQLITE_OK && sqlite3_step(row) == SQLITE_ROW) {
                // sqlite3_column_blob also returns a text column's bytes, so the level name
                // arrives as its characters.
                const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(row, 0));
                std::vector<std::uint8_t> entry{static_cast<std::uint8_t>(k)};
                entry.insert(entry.end(), blob, blob + sqlite3_column_bytes(row, 0));
                fuzz::writeSeed(out + "/part_file", "part_" + std::to_string(k), entry);
            }
            // sqlite3_finalize accepts a null statement, so it runs here whether or not prepare
            // succeeded.
            sqlite3_finalize(row);
        }
    }
    // SQLite may return a handle even when the open fails, and sqlite3_close accepts null. Closing
    // outside the if therefore covers both outcomes.
    sqlite3_close(db);
}

// The part-unpack target's seeds: a note's body as saved, and bodies of a run of one letter that unpack to
// 1 MiB, to 64 MiB (six of them past what the file may unpack) and, by a header that lies, to 900 MiB.
void writePartUnpackSeeds(const std::string& out) {
    // A zero-filled record, made a note in view 1 with the text "note". Every body below is
    // encoded around this note.
    ent n{};
    calc_note(&n, 1, p_3d{}, "note");
    // Builds one seed. textSize bytes of 'x' stand in for the note's text, and a non-zero told
    // overwrites the size the packed body claims.
    auto seed = [&](const std::string& name, std::size_t textSize, std::uint64_t told) {
        // encodeBodyAroundText gives the encoded bytes on either side of a text of that size, so
        // the text itself is never built as one string.
        const host::db::BODY_AROUND_TEXT around = host::db::encodeBodyAroundText(n, textSize);
        host::db::BlobPacker packer;
        packer.add(around.before);
        // One 1 MiB run of 'x', reused for every piece.
        const std::string run(std::size_t{1} << 20, 'x');
        // Pieces are at most 1 MiB: 64 MiB goes in as 64 pieces and 1 MiB as one. left falls to
        // exactly 0 after the last piece, which ends the loop.
        for (std::size_t left = textSize; left > 0; left -= std::min(left, run.size()))
            packer.add(std::string_view(run).substr(0, std::min(left, run.size())));
        packer.add(around.after);
        // A packer that fails gives an empty body, which the size test below then drops.
        std::string body = packer.finish().value_or("");
        // The body needs a first byte plus eight more before told can be written into it.
        if (body.size() < 9) return;
        // Bytes 1 to 8 receive told, lowest byte first. For lying_header that claims 900 << 20 =
        // 943718400 bytes while the run is only 1 MiB.
        for (int i = 0; told && i < 8; ++i) body[1 + static_cast<std::size_t>(i)] = static_cast<char>(told >> (8 * i));
        fuzz::writeSeed(out + "/part_unpack", name, bytesOf(body));
    };
    // The note's body with its text "note", packed by packBlob and left unchanged.
    fuzz::writeSeed(out + "/part_unpack", "saved", bytesOf(host::db::packBlob(host::db::encodeBody(n, "note"))));
    seed("one_mib", std::size_t{1} << 20, 0);
    seed("six_past_budget", std::size_t{64} << 20, 0);
    seed("lying_header", std::size_t{1} << 20, std::uint64_t{900} << 20);
}

// Reads a file below the source tree. A missing file gives "", so its seed comes out empty rather
// than the run failing.
std::string sourceFile(const std::string& path) { return plat::readFile(FX_SOURCE_DIR "/" + path).value_or(""); }

// The seeds of the readers of files the installation ships: tables, tool libraries, materials, sessions.
void writeFileSeeds(const std::string& out) {
    // Takes the Standard tables of both unit systems. Only the metric ones also feed table_rows
    // and thread_tables.
    for (const bool metric : {true, false}) {
        const std::string folder = std::string("data/forms/") + (metric ? "FORMS_MM" : "FORMS_INCH") + "/Standard";
        for (const plat::FileEntry& f : plat::findFiles(FX_SOURCE_DIR "/" + folder, "*.tab")) {
            // name is the table's stem, which also names its rows file beside it: Foo.tab goes
            // with Foo.txt.
            const std::string name = plat::splitPath(f.name).name, tab = sourceFile(folder + "/" + f.name);
            const std::string rows = sourceFile(folder + "/" + name + ".txt");
            const std::string seed = (metric ? "mm_" : "inch_") + name;
            fuzz::writeSeed(out + "/table_file", seed, bytesOf(tab));
            // A process_lines seed is a zero byte, then the table text from the line after the one
            // holding "[Process]" to the end.
            const std::size_t process = tab.find("[Process]");
            if (process != std::string::npos) {
                std::vector<std::uint8_t> part{0};
                const std::string lines = tab.substr(tab.find('\n', process) + 1);
                part.insert(part.end(), lines.begin(), lines.end());
                fuzz::writeSeed(out + "/process_lines", seed, part);
            }
            for (std::size_t k = 0; k < fuzz::kShippedTableCount; ++k) {
                // Only metric tables whose stem appears in kShippedTables get this seed. Its first
                // byte is the table's place in that list.
                if (!metric || name != fuzz::kShippedTables[k]) continue;
                std::vector<std::uint8_t> entry{static_cast<std::uint8_t>(k)};
                entry.insert(entry.end(), rows.begin(), rows.end());
                fuzz::writeSeed(out + "/table_rows", seed, entry);
            }
            // rfind from position 0 is a prefix test, so only stems that start with "Metric" get
            // this seed.
            if (metric && (name.rfind("Metric", 0) == 0)) fuzz::writeSeed(out + "/thread_tables", seed, bytesOf(rows));
            // Two length bytes, low byte first, let the target split the table from its rows; a
            // 1000-byte table starts E8 03.
            std::vector<std::uint8_t> snapshot{static_cast<std::uint8_t>(tab.size() & 0xFF),
                                               static_cast<std::uint8_t>((tab.size() >> 8) & 0xFF)};
            snapshot.insert(snapshot.end(), tab.begin(), tab.end());
            snapshot.insert(snapshot.end(), rows.begin(), rows.end());
            // A table of 65536 bytes or more cannot have its length in two bytes, so it gets no
            // snapshot seed.
            if (tab.size() <= 0xFFFF) fuzz::writeSeed(out + "/table_snapshots", seed, snapshot);
            // Older versions of the table, which the migration brings up to date.
            for (const char* version : {"2", "10", "19"}) {
                std::string old = tab, oldRows = rows;
                // The first " 21 " counts as the table's version only when it begins within the
                // first 16 characters. Otherwise the table gets no migration seeds.
                const std::size_t at = old.find(" 21 ");
                if (at == std::string::npos || at > 16) continue;
                // The four characters are replaced by the older number between spaces: " 10 ", "
                // 19 ", or the shorter " 2 ".
                old.replace(at, 4, std::string(" ") + version + " ");
                if (std::string(version) == "2") {
                    // Before version 4 a table had no list column: its item and its cells go.
                    const std::size_t list = old.find("\"\" 0 0 0.00");
                    // Goes back from the first empty-list text to the "[Item" line holding it.
                    // Without such a text, start stays npos and nothing is erased.
                    const std::size_t start = list == std::string::npos ? list : old.rfind("[Item", list);
                    if (start != std::string::npos) old.erase(start, old.find('\n', start) + 1 - start);
                    // Drops every " (...)" group from the rows, leading space included, so "a (3)
                    // b" becomes "a b".
                    for (std::size_t cell; (cell = oldRows.find(" (")) != std::string::npos;)
                        oldRows.erase(cell, oldRows.find(')', cell) + 1 - cell);
                }
                // Uses the snapshot's framing: two length bytes for the edited table, then the
                // table, then the edited rows.
                std::vector<std::uint8_t> entry{static_cast<std::uint8_t>(old.size() & 0xFF),
                                                static_cast<std::uint8_t>((old.size() >> 8) & 0xFF)};
                entry.insert(entry.end(), old.begin(), old.end());
                entry.insert(entry.end(), oldRows.begin(), oldRows.end());
                fuzz::writeSeed(out + "/table_migration", seed + "_v" + version, entry);
            }
        }
    }
    // Each library is written to tool_files as it is, and its first three tools make a part_rows
    // seed.
    for (const char* library : {"Mill_mm", "Mill_Inch"}) {
        const std::string bytes = sourceFile(std::string("data/host/Mill/Tools/") + library + ".Tools");
        fuzz::writeSeed(out + "/tool_files", library, withKind(0, bytesOf(bytes)));
        std::vector<tp_tool> tools;
        std::string why;
        // A library that fails to decode, or has fewer than three tools, gives only the tool_files
        // seed.
        if (!host::tools::decodeToolLibrary(bytes, tools, why) || tools.size() < 3) continue;
        host::tools::PartToolState state;
        // Ids 1 to 3 take the first three tools, in both the record map and the list. nextId is
        // then the next free id.
        for (std::int32_t id = 1; id <= 3; ++id) {
            state.records[id] = tools[static_cast<std::size_t>(id - 1)];
            state.list.push_back(part_tool{id, tools[static_cast<std::size_t>(id - 1)]});
        }
        state.nextId = 4;
        // Leading byte 2 selects tool rows in part_rows. Operation rows use 1 and entity bodies
        // use 0.
        std::vector<std::uint8_t> rows{2};
        // Tool rows carry no kind byte, only a length and the bytes.
        for (const std::string& row : host::tools::encodePartTools(state)) appendRow(rows, row);
        fuzz::writeSeed(out + "/part_rows", std::string("tools_") + library, rows);
    }
    // Material files become kind 1 of tool_files; the tool libraries above are kind 0.
    for (const char* materials : {"Mill_mm", "Mill_Inch"})
        fuzz::writeSeed(out + "/tool_files", std::string("materials_") + materials,
                        withKind(1, bytesOf(sourceFile(std::string("data/host/Materials/") + materials + ".Materials"))));
    for (const plat::FileEntry& f : plat::findFiles(FX_SOURCE_DIR "/data/sessions", "*.session"))
        fuzz::writeSeed(out + "/session_file", f.name, bytesOf(sourceFile("data/sessions/" + f.name)));
    // The interchange readers' fixtures, by their extension in either case.
    for (const plat::FileEntry& f : plat::findFiles(FX_SOURCE_DIR "/tests/data/import", "*")) {
        std::string ext = plat::splitPath(f.name).ext;
        // The extension is upper-cased so .tff and .TFF both match.
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Only TFF and KTW fixtures are taken here. The .sdt and .step files of the same folder
        // are picked up in main.
        const char* target = ext == ".TFF" ? "/tff_file" : ext == ".KTW" ? "/ktw_file" : nullptr;
        if (target) fuzz::writeSeed(out + target, f.name, bytesOf(sourceFile("tests/data/import/" + f.name)));
        // The same file is written again under import_marks, with kind 1 for KTW and 0 for TFF.
        if (target)
            fuzz::writeSeed(out + "/import_marks", f.name,
                            withKind(ext == ".KTW" ? 1 : 0, bytesOf(sourceFile("tests/data/import/" + f.name))));
    }
}

// A spline as the named-files target takes it: its kind byte, a 16-bit length and its data block.
void appendSpline(std::vector<std::uint8_t>& out, std::uint8_t kind, const std::vector<std::uint8_t>& data) {
    out.push_back(kind);
    // The length goes lowest byte first, so a 300-byte block is preceded by 2C 01.
    out.push_back(static_cast<std::uint8_t>(data.size()));
    out.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    out.insert(out.end(), data.begin(), data.end());
}

// Wraps a payload as one numbered chunk of a named file, framed by encodeDbChunk. The index is cut
// to 16 bits.
std::vector<std::uint8_t> chunkOf(const std::string& name, int index, std::string_view payload) {
    DBFILE_ENTRY header;
    header.name = name;
    header.chunkIndex = static_cast<std::uint16_t>(index);
    return encodeDbChunk(header, bytesOf(payload));
}

// The exported feature tree of the tests, as a document and as the chunks of the part's file.
void writeImportSeeds(const std::string& out) {
    const std::string tree = sourceFile("tests/support/verta_tree.xml");
    fuzz::writeSeed(out + "/xml_document", "verta_tree", bytesOf(tree));
    // A hand-made document with CRLF line ends; single-quoted, double-quoted, unquoted and
    // valueless attributes; an entity; an empty element; CDATA; a comment; and a second top-level
    // element.
    fuzz::writeSeed(out + "/xml_document", "edits",
                    bytesOf("<?xml version=\"1.0\"?>\r\n<r a='1' b=\"&amp;\" c=d e>\r\n<s/><t><![CDATA[<x>]]>text"
                            "<!-- note --></t>\r\n</r>\r\n<r2/>"));
    // The tree is split into chunks 0 and 1. A spline of other bytes sits between them and a chunk
    // of another file follows, so reassembly must pick chunks by name and index among other
    // splines.
    const std::size_t half = tree.size() / 2;
    std::vector<std::uint8_t> part;
    appendSpline(part, 2, chunkOf("VERTATree", 0, std::string_view(tree).substr(0, half)));
    appendSpline(part, 2, bytesOf("a spline of the host's own"));
    appendSpline(part, 2, chunkOf("VERTATree", 1, std::string_view(tree).substr(half)));
    appendSpline(part, 2, chunkOf("Other", 0, "other file"));
    fuzz::writeSeed(out + "/named_files", "verta_tree", part);
    // The damaged seed holds a good chunk 0, then chunk 1 with a bad length, then a second chunk 0
    // with other content.
    std::vector<std::uint8_t> damaged;
    std::vector<std::uint8_t> chunk = chunkOf("VERTATree", 1, std::string_view(tree).substr(half));
    chunk[11] = 0x7F;   // a payload length past the block
    appendSpline(damaged, 2, chunkOf("VERTATree", 0, std::string_view(tree).substr(0, half)));
    appendSpline(damaged, 2, chunk);
    appendSpline(damaged, 2, chunkOf("VERTATree", 0, "a second chunk 0"));
    fuzz::writeSeed(out + "/named_files", "damaged", damaged);
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted. A wrong count exits with 2; a failed
    // run below exits with 1.
    if (argc != 2) {
        std::cerr << "usage: fx_fuzz_seeds OUTDIR\n";
        return 2;
    }
    const std::string out = argv[1];
    // The folder this call returns is used at the end to hold the saved part.
    fuzz::installPlugin();
    const std::string example = FX_SOURCE_DIR "/data/examples/holes_plate.step";
    // An empty message means the example opened. Otherwise the message is printed and nothing is
    // written.
    if (const std::string why = host::openStepAsPart(example); !why.empty()) {
        std::cerr << why << '\n';
        return 1;
    }
    const plat::ParsedSession session =
        plat::parseSession(plat::readFile(FX_SOURCE_DIR "/data/sessions/execute.session").value_or(""));
    // The steps are queued on the driver's script before runSession runs them with the plug-in's
    // exports. Its transcript and errors stay in the streams.
    for (const plat::Step& s : session.steps) plat::driver().script().add(s);
    std::ostringstream transcript, errors;
    host::runSession(host::PluginExports{m_version, m_enter, m_main, m_notify}, transcript, errors);

    // Records, as note texts and as the payloads each reader takes.
    std::vector<std::uint8_t> cycle;
    // Records missing from the part are skipped, so both per-record seeds exist only for records
    // the session made.
    for (std::size_t i = 0; i < std::size(kCycleRecords); ++i) {
        const std::vector<std::uint8_t> payload = record(kCycleRecords[i]);
        if (payload.empty()) continue;   // no data of that kind on this part
        // The record_text seed is the recordHeader header together with the payload, encoded as
        // note text.
        const std::string header = fuzz::recordHeader(kCycleRecords[i], payload.size());
        fuzz::writeSeed(out + "/record_text", kCycleRecords[i], bytesOf(encodeRecordText(header, payload)));
        // An entry is the index byte, the 32-bit length low byte first, then the payload: a
        // 1000-byte record at index 2 starts 02 E8 03 00 00.
        std::vector<std::uint8_t> entry{static_cast<std::uint8_t>(i)};
        for (int k = 0; k < 4; ++k) entry.push_back(static_cast<std::uint8_t>(payload.size() >> (8 * k)));
        entry.insert(entry.end(), payload.begin(), payload.end());
        fuzz::writeSeed(out + "/cycle_records", kCycleRecords[i], entry);
        // The same entries, laid end to end, make the "all" seed, so one input carries several
        // records.
        cycle.insert(cycle.end(), entry.begin(), entry.end());
    }
    // This test comes after the loop, so the per-record seeds already written stay even when it
    // fails.
    if (record("DRLUd66").empty()) {
        std::cerr << "the session left no recognition tree in the part:\n" << errors.str();
        return 1;
    }
    fuzz::writeSeed(out + "/cycle_records", "all", cycle);

    // Feature marks: a tapped, a fitted and an imported one naming the arcs the target draws first.
    {
        std::vector<std::uint8_t> images;
        std::vector<RECORD_ENTRY> table;
        // Marks 0 and 2 are taps and mark 1 is a fit of class H7. Mark 2 has origin 2, the others
        // 1. x is 0, 20, 0, and mark i names arc i + 1.
        for (int i = 0; i < 3; ++i) {
            FEATURE_MARK m{};
            m.origin = static_cast<std::int16_t>(i == 2 ? 2 : 1);
            m.point[0] = 20.0 * (i % 2);
            m.direction[2] = 1;
            m.length = 8;
            m.diameter = 10;
            m.isTap = static_cast<std::uint8_t>(i != 1);
            m.isFit = static_cast<std::uint8_t>(i == 1);
            m.tapDiam = 8;
            m.arcEnts[0] = static_cast<std::uint32_t>(i + 1);
            m.arcEntCount = 1;
            if (i == 1) std::snprintf(m.fitClass, sizeof m.fitClass, "H7");
            RECORD_ENTRY entry;
            entry.kind = kRecFeatureMark;
            // The images lie back to back, each kSize bytes long, so entry i starts at i × kSize.
            entry.offset = static_cast<std::uint32_t>(images.size());
            entry.size = FEATURE_MARK::kSize;
            // The callback returns 0 for every pointer it is given.
            const auto image = featureMarkImage(m, [](const void*) { return 0u; });
            images.insert(images.end(), image.begin(), image.end());
            table.push_back(entry);
        }
        const std::vector<std::uint8_t> tableBytes = encodeRecordTable(table);
        // Drop byte 0 gives the "three" seed and 2 gives "drop_imported". Each seed is that byte,
        // the table's 32-bit length low byte first, the table, then the images.
        for (std::uint8_t drop : {0, 2}) {
            std::vector<std::uint8_t> seed{drop};
            for (int k = 0; k < 4; ++k) seed.push_back(static_cast<std::uint8_t>(tableBytes.size() >> (8 * k)));
            seed.insert(seed.end(), tableBytes.begin(), tableBytes.end());
            seed.insert(seed.end(), images.begin(), images.end());
            fuzz::writeSeed(out + "/feature_marks", drop ? "drop_imported" : "three", seed);
        }
    }

    // DRLUd66 is the stream the images lie in; DRLTd66 is the table of entries pointing into it.
    const std::vector<std::uint8_t> stream = record("DRLUd66");
    const std::vector<std::uint8_t> table = record("DRLTd66");
    fuzz::writeSeed(out + "/tree_images", "table", withKind(4, table));
    int perKind[4] = {};
    for (const RECORD_ENTRY& e : decodeRecordTable(table)) {
        // An entry must have a kind from kRecView to kRecCyl and lie within the stream. The count
        // is raised only after those tests pass, so a bad entry does not use up one of its kind's
        // two places.
        if (e.kind < kRecView || e.kind > kRecCyl || e.offset + e.size > stream.size() || perKind[e.kind]++ >= 2)
            continue;
        const std::vector<std::uint8_t> image(stream.begin() + e.offset, stream.begin() + e.offset + e.size);
        // perKind has already been raised, so the names end in _1 and _2.
        const std::string name = "kind" + std::to_string(e.kind) + "_" + std::to_string(perKind[e.kind]);
        // The kind byte is the record kind minus one.
        fuzz::writeSeed(out + "/tree_images", name, withKind(static_cast<std::uint8_t>(e.kind - 1), image));
        if (e.kind == kRecCyl) {
            // The cylinder image cut to kOldCylListSize bytes (or whole, if shorter), under kind
            // byte 3.
            const std::vector<std::uint8_t> old(image.begin(), image.begin() + std::min(image.size(), kOldCylListSize));
            fuzz::writeSeed(out + "/tree_images", name + "_old", withKind(3, old));
        }
    }
    COnlySelViewsListEx inForce;
    // Filled from the part's named views and written as kind 1.
    inForce.fillFromNamedViews();
    fuzz::writeSeed(out + "/views_list", "OSVSd01", withKind(1, inForce.encode()));
    // Two views built by hand, both with the identity matrix, written as kind 0.
    COnlySelViewsList snapshot(1);
    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    snapshot.add("Top", 1, 1, identity);
    snapshot.add("Front", 2, 2, identity);
    fuzz::writeSeed(out + "/views_list", "DOSWd02", withKind(0, snapshot.encode()));
    // The same record, with no kind byte, seeds both targets.
    fuzz::writeSeed(out + "/store_params", "DGPDd01", record("DGPDd01"));
    fuzz::writeSeed(out + "/settings_record", "DGPDd01", record("DGPDd01"));

    // The files stations share: kind byte 0 password block, 1 index, 2 state block.
    {
        // Kind byte 0, one more zero byte, then four floats.
        std::vector<std::uint8_t> password{0, 0};
        const float block[4] = {150.0f, 2.0f, 97.0f * 300.0f, 98.0f * 300.0f};
        // The floats 150, 2, 29100 and 29400 are copied in the machine's own byte order.
        password.insert(password.end(), reinterpret_cast<const std::uint8_t*>(block),
                        reinterpret_cast<const std::uint8_t*>(block) + sizeof block);
        fuzz::writeSeed(out + "/shared_files", "password", password);
        std::vector<std::uint8_t> index{1};
        // Two entries, Drill and Tap, each with its number.
        const std::string encoded = encodeIndexFile({{"Drill", 0x01D0000000000000ULL}, {"Tap", 42}});
        index.insert(index.end(), encoded.begin(), encoded.end());
        fuzz::writeSeed(out + "/shared_files", "index", index);
        // kShBlockSize + 1 zero bytes: kind byte 2, then a block whose first byte is set to 1.
        std::vector<std::uint8_t> state(kShBlockSize + 1, 0);
        state[0] = 2;
        state[1] = 1;
        fuzz::writeSeed(out + "/shared_files", "state", state);
    }
    // What the synchronisation meets in the shared folder: kind byte 0 a running flag, 1 a busy mark (and what
    // else lies in the staging folder) with a publication's publisher, list and staged table, 2 the names of
    // the shared library's tables, 3 a running flag with its file's time against the folder's clock.
    {
        // Kind 3 holds a signed 32-bit offset, low byte first, then the flag's text; -600 gives A8
        // FD FF FF.
        const auto flagAt = [](std::int32_t offset, const std::string& flag) {
            std::vector<std::uint8_t> bytes;
            for (int k = 0; k < 4; ++k)
                bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(offset) >> (8 * k)));
            bytes.insert(bytes.end(), flag.begin(), flag.end());
            return withKind(3, bytes);
        };
        const std::string behind = encodeAccessHolder({"/stations/B", "elsewhere", 4242, 1000});
        fuzz::writeSeed(out + "/shared_sync", "flag_clock_behind", flagAt(0, behind));
        fuzz::writeSeed(out + "/shared_sync", "flag_future", flagAt(315360000, behind));
        fuzz::writeSeed(out + "/shared_sync", "flag_silent_here",
                        flagAt(-86400, encodeAccessHolder({"/stations/B", plat::machineName(), 1, 1000})));
        fuzz::writeSeed(out + "/shared_sync", "flag_crafted_time",
                        flagAt(-600, "station=/b\r\nmachine=far\r\nprocess=1\r\nrenewed=-9223372036854775808\r\n"));
        std::string gonePublisher = encodeAccessHolder({"/stations/A", plat::machineName(), 0, 1000});
        // Newlines become ';' so the whole holder sits on one line of the staging text.
        std::replace(gonePublisher.begin(), gonePublisher.end(), '\n', ';');
        // A leading byte, the holder, then the lines "Linked;Drill" and "Drill".
        const std::string leftBehind = "\x17" + gonePublisher + "\nLinked;Drill\nDrill";
        fuzz::writeSeed(out + "/shared_sync", "staging_left_behind", withKind(1, bytesOf(leftBehind)));
        // Kind 1 inputs of a single byte, with no holder and no list.
        fuzz::writeSeed(out + "/shared_sync", "staging_subfolder", withKind(1, bytesOf("\x02")));
        fuzz::writeSeed(out + "/shared_sync", "staging_publisher_folder", withKind(1, bytesOf("\x09")));
        const std::string gone = encodeAccessHolder({"/stations/B", "elsewhere", 4242, 1000});
        fuzz::writeSeed(out + "/shared_sync", "flag", withKind(0, bytesOf(gone)));
        fuzz::writeSeed(out + "/shared_sync", "flag_empty", withKind(0, bytesOf("")));
        // A leading byte, a holder, the list "Drill" and "..\Tap", then the staged table "Drill".
        const std::string publication = "\x01" + encodeAccessHolder({"/stations/A", "elsewhere", 7, 1000}) + "\n" +
                                        "Drill\n..\\Tap\n" + "Drill";
        fuzz::writeSeed(out + "/shared_sync", "publication", withKind(1, bytesOf(publication)));
        // A zero byte, then table names that include climbing relative ones: "..\..\x" and "..".
        const std::string tables = std::string(1, '\0') + "Drill\n..\\..\\x\nTap\n..";
        fuzz::writeSeed(out + "/shared_sync", "tables", withKind(2, bytesOf(tables)));
        fuzz::writeSeed(out + "/settings_paths", "unit_folder", withKind(14, bytesOf("/opt/a_mm.b/X_mm.prmStandard")));
        fuzz::writeSeed(out + "/settings_paths", "climbing", withKind(5, bytesOf("x.prm../../../../other/lib")));
    }
    // Files and geometry.
    const std::string settings = plat::readFile(g_globals->settingsFile).value_or("");
    const std::string uiTexts = plat::readFile(FX_SOURCE_DIR "/data/Forantix.txt").value_or("");
    fuzz::writeSeed(out + "/settings_file", "settings", bytesOf(settings));
    fuzz::writeSeed(out + "/text_section", "settings", bytesOf(settings));
    fuzz::writeSeed(out + "/text_section", "ui_texts", bytesOf(uiTexts));
    // Only the first entity with solid geometry is used; the break ends the loop there.
    for (const ent& e : host::allEntities()) {
        if (!e.solid.geom) continue;
        const std::string solid = host::solidToBrepText(*e.solid.geom);
        fuzz::writeSeed(out + "/brep_text", "solid", bytesOf(solid));
        fuzz::writeSeed(out + "/brep_text", "sealed", bytesOf(host::db::sealGeometryText(solid)));
        // The solid's first face on its own.
        fuzz::writeSeed(out + "/brep_text", "face", bytesOf(host::faceToBrepText(e.solid.geom->faces()[0])));
        fuzz::writeSeed(out + "/brep_text", "colours", bytesOf("7 -1 12 3 4 5"));
        break;
    }
    const std::string step = FX_SOURCE_DIR "/data/examples/boss_part.step";
    fuzz::writeSeed(out + "/step_scan", "boss_part", bytesOf(plat::readFile(step).value_or("")));
    // The STEP reader run on boss_part; its captured output becomes the reply seed.
    fuzz::writeSeed(out + "/step_scan", "reply", bytesOf(host::runProcess(host::stepReaderPath(), {step}, 60, 1u << 30).output));
    // Every .step example, named by its stem. The extension test is case-sensitive.
    for (const auto& example : std::filesystem::directory_iterator(FX_SOURCE_DIR "/data/examples"))
        if (example.path().extension() == ".step")
            fuzz::writeSeed(out + "/step_read", example.path().stem().string(),
                            bytesOf(plat::readFile(example.path().string()).value_or("")));
    // The boss with a component in other files, named by an absolute path and a relative one, as a multi-file
    // assembly names them: the reader reads neither.
    std::string boss = plat::readFile(step).value_or("");
    // The product definition's id runs from the last '#' before " = PRODUCT_DEFINITION(" up to
    // that text, so "#42 = PRODUCT_DEFINITION(" gives "#42". With no match, "#1" is used.
    const std::size_t definition = boss.find(" = PRODUCT_DEFINITION(");
    const std::string product = definition == std::string::npos
                                    ? std::string("#1")
                                    : boss.substr(boss.rfind('#', definition), definition - boss.rfind('#', definition));
    // First an absolute path, then a bare name; each adds its own block of entities.
    for (const char* file : {FX_SOURCE_DIR "/data/examples/holes_plate.step", "holes_plate.step"}) {
        const std::string named = std::string("'") + file + "'";
        // ENDSEC is looked up again on each pass because the first block moves it. A file without
        // DATA;, or without ENDSEC; after it, gets no blocks.
        const std::size_t at = boss.find("ENDSEC;", boss.find("DATA;"));
        if (at == std::string::npos) break;
        // The absolute path uses ids #900000 to #900006 and the relative one #901000 to #901006,
        // so the two blocks never share an id.
        const int n = file[0] == '/' ? 900000 : 901000;
        auto id = [n](int k) { return "#" + std::to_string(n + k); };
        // Seven entities: a document file named by the path, an external identification of that
        // file, and a document reference tying a document to the product definition found above.
        boss.insert(at, id(0) + "=DOCUMENT_TYPE('');\n" + id(1) + "=DOCUMENT_FILE(" + named + ",'',$," + id(0) +
                            ",'',$);\n" + id(2) + "=IDENTIFICATION_ROLE('external document id and location',$);\n" +
                            id(3) + "=EXTERNAL_SOURCE(IDENTIFIER(" + named + "));\n" + id(4) +
                            "=APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT(" + named + "," + id(2) + "," + id(3) + ",(" +
                            id(1) + "));\n" + id(5) + "=DOCUMENT('','',$," + id(0) + ");\n" + id(6) +
                            "=APPLIED_DOCUMENT_REFERENCE(" + id(5) + ",'',(" + product + "));\n");
    }
    fuzz::writeSeed(out + "/step_read", "other_files", bytesOf(boss));
    fuzz::writeSeed(out + "/step_scan", "other_files", bytesOf(boss));
    // The import fixtures: SDT tables and STEP files with hole features, damaged ones among them.
    for (const auto& f : std::filesystem::directory_iterator(FX_SOURCE_DIR "/tests/data/import")) {
        const std::string ext = f.path().extension().string();
        const char* target = ext == ".sdt" ? "/sdt_file" : ext == ".step" ? "/step_features" : nullptr;
        if (target) fuzz::writeSeed(out + target, f.path().stem().string(), bytesOf(plat::readFile(f.path().string()).value_or("")));
    }
    writeFileSeeds(out);
    writeImportSeeds(out);
    for (const ent& e : host::allEntities()) {
        // Only a note's text is read; every other type is encoded with an empty text.
        const std::string note = e.type == kEntNote ? std::string(host::noteText(e.note.text)) : std::string();
        const std::string body = host::db::encodeBody(e, note);
        // A zero byte selects entity bodies, and the next byte is the type cut to 8 bits.
        std::vector<std::uint8_t> entry{0, static_cast<std::uint8_t>(e.type)};
        entry.insert(entry.end(), body.begin(), body.end());
        fuzz::writeSeed(out + "/part_rows", "body_" + std::to_string(e.id), entry);
    }
    std::vector<std::uint8_t> ops{1};
    // Each operation row carries its kind, row.first, before its length.
    for (const host::ops::OpsRow& row : host::ops::encodeOpsRows()) appendRow(ops, row.second, row.first);
    fuzz::writeSeed(out + "/part_rows", "ops", ops);
    // The part is saved into the folder installPlugin returns. A failed save skips only the
    // part_file seeds.
    const std::string part = fuzz::installPlugin() + "/seed.pfp";
    if (host::savePart(part).ok) writePartFileSeeds(out, part);
    // These seeds need no part, since their note is built from scratch.
    writePartUnpackSeeds(out);
    std::cout << "seeds written to " << out << '\n';
    return 0;
}
