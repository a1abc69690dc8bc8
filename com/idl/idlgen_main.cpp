// tavrel-idlgen IDL OUTDIR STEM: reads the interface description and writes STEM.h,
// STEM_guids.cpp, STEM_typelib.h and STEM_typelib.cpp into OUTDIR. Fails (exit 1) on anything it
// does not understand.
#include <fstream>
#include <iostream>
#include <sstream>

#include "idl_emitter.h"
#include "idl_parser.h"

namespace {

// Returns true both when the file already holds exactly this text and when a new copy was written
// in full. A file that does not exist or cannot be opened counts as changed and is written.
bool WriteIfChanged(const std::string& path, const std::string& text) {
    // Unchanged outputs keep their time stamps, so dependants are not rebuilt.
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
        std::ostringstream old;
        old << existing.rdbuf();
        if (old.str() == text) {
            return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer before the state is tested, so a write that fails late, for
    // instance on a full disk, still makes the result false.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tavrel-idlgen IDL OUTDIR STEM\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string folder = argv[2];
    const std::string stem = argv[3];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << source << ": error: cannot read the file\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept; "idl/a.idl" gives "a.idl".
    const std::string name = source.substr(source.find_last_of('/') + 1);
    try {
        const auto description = tavrel::idl::Parse(text.str(), source);
        const auto files = tavrel::idl::Emit(description, stem, name);
        // The array points into files, which must outlive it. Parsing and emitting are complete by
        // now, so a ParseError leaves earlier outputs untouched.
        const std::pair<std::string, const std::string*> outputs[] = {
            {stem + ".h", &files.header},
            {stem + "_guids.cpp", &files.guids},
            {stem + "_typelib.h", &files.typeLibraryHeader},
            {stem + "_typelib.cpp", &files.typeLibrary}};
        for (const auto& [file, content] : outputs) {
            if (!WriteIfChanged(folder + "/" + file, *content)) {
                std::cerr << folder << "/" << file << ": error: cannot write the file\n";
                return 1;
            }
        }
    } catch (const tavrel::idl::ParseError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
