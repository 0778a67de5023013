#include "Actions/VoiceIntent.h"

#include "Base/Fold.h"
#include "Base/Punctuation.h"
#include "Base/Text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString toString(VoiceIntent::Kind kind)
{
    switch (kind) {
    case VoiceIntent::Kind::ask:
        return u"ask"_s;
    case VoiceIntent::Kind::open:
        return u"open"_s;
    case VoiceIntent::Kind::search:
        return u"search"_s;
    case VoiceIntent::Kind::timer:
        return u"timer"_s;
    case VoiceIntent::Kind::remind:
        return u"remind"_s;
    case VoiceIntent::Kind::capture:
        return u"capture"_s;
    case VoiceIntent::Kind::voiceNote:
        return u"voiceNote"_s;
    }
    return {};
}

VoiceIntent VoiceIntent::parse(const QString& text)
{
    const QString spoken = Text::trimmed(text);
    const QString core = trimSpaceAndPunctuation(spoken);
    // Only spaces and commas part words, so "rappelle-moi" stays one.
    QStringList words;
    QString word;
    for (const QChar c : core) {
        if (c == u' ' || c == u',') {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);

    if (!words.isEmpty() && fold(words.first()) == u"tavio")
        words.removeFirst();
    if (words.isEmpty())
        return ask(spoken);

    const QString head = fold(words.first());
    const QString restText = words.mid(1).join(u' ');
    const QString rest = fold(restText);
    const QString all = words.join(u' ');
    const QString folded = fold(all);
    const bool namesTimer = rest == u"le minuteur" || rest == u"minuteur";

    if (head == u"minuteur")
        return timer(std::nullopt);
    if (namesTimer && (head == u"demarre" || head == u"lance" || head == u"commence"))
        return timer(true);
    if (namesTimer && (head == u"arrete" || head == u"stoppe" || head == u"stop"))
        return timer(false);
    if (folded.startsWith(u"note vocale") || folded.startsWith(u"enregistre une note"))
        return voiceNote();
    if (head == u"capture")
        return capture();
    if (head == u"rappelle-moi" || head == u"rappel"
        || (head == u"rappelle" && words.size() > 1 && fold(words[1]) == u"moi"))
        return remind(all);
    if (restText.isEmpty())
        return ask(spoken);
    if (head == u"ouvre" || head == u"lance")
        return open(restText);
    if (head == u"cherche")
        return search(restText);
    return ask(spoken);
}
