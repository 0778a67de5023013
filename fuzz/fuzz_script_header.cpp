// Feeds arbitrary text to the reader of script headers ("# @raycast.title …"), then fills the
// command's arguments from a typed line.
#include "Fuzz.h"
#include "Tools/ScriptCommand.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    ScriptArgument::fromJson(bytes);
    // The last line stands for what the user types after the command's name.
    const qsizetype split = bytes.lastIndexOf('\n');
    const QString text = QString::fromUtf8(bytes);
    const QString typed = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

    const auto command = ScriptCommand::parse(text, u"/home/nilo/Scripts/outil.sh"_s);
    if (!command)
        return 0;
    Fuzz::check(!command->title.isEmpty(), "a command has a title");
    Fuzz::check(!command->title.contains(u'\n'), "a title is one line");
    Fuzz::check(command->arguments.size() <= 3, "a command has at most three arguments");
    Fuzz::check(fromString<ScriptCommand::Mode>(toString(command->mode)) == command->mode,
        "a mode reads back");
    Fuzz::check(command->fileName() == u"outil.sh", "a command keeps its file's name");
    const ScriptCommand::Filled filled = command->fill(typed);
    if (const auto* values = std::get_if<QStringList>(&filled))
        Fuzz::check(values->size() <= command->arguments.size(), "one value at most per argument");
    else
        Fuzz::check(!std::get<ScriptCommand::FillError>(filled).text().isEmpty(),
            "a refused line says why");
    command->looksRisky();
    return 0;
}
