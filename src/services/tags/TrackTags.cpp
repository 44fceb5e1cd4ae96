// SPDX-License-Identifier: GPL-3.0-or-later
// ReadTrackTags: a source's ID3v2 and ID3v1 tags, read from their own bytes only.
#include "services/tags/TrackTags.h"

#include "services/names/CodePage.h"
#include "services/platform/FailureReason.h"
#include "services/platform/WholeFiles.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tbytevectorstream.h>
#include <textidentificationframe.h>

namespace tallyfold {

namespace {

constexpr qint64 kId3v2HeaderSize = 10;
constexpr qint64 kId3v1Size = 128;
// No tag of an audio book's chapter comes near this (a cover picture takes
// a few hundred KiB); a header saying more is junk or an attack.
constexpr qint64 kId3v2Limit = qint64(16) << 20;
constexpr int kLargestNumber = 9999;

// The length of the ID3v2 tag that header begins, header and footer
// included, or 0 when header begins none.
qint64 Id3v2Length(const QByteArray& header)
{
    if (header.size() < kId3v2HeaderSize || !header.startsWith("ID3"))
        return 0;
    const auto byte = [&](int i) { return quint8(header[i]); };
    if (byte(3) == 0xff || byte(4) == 0xff)
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (byte(i) & 0x80) // not a synchsafe size
            return 0;
        size = (size << 7) | byte(i);
    }
    const bool footer = byte(5) & 0x10;
    return kId3v2HeaderSize + size + (footer ? kId3v2HeaderSize : 0);
}

// Text that is plain ASCII stays as it is; anything else in a Latin-1 field
// is, in the archives our users have, CP1251.
TagLib::String FromSingleBytes(const TagLib::ByteVector& data)
{
    QByteArray bytes(data.data(), qsizetype(data.size()));
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
    const QString text = DecodeCp1251(bytes).trimmed();
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

class Id3v1Text : public TagLib::ID3v1::StringHandler
{
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override
    {
        return FromSingleBytes(data);
    }
    TagLib::ByteVector render(const TagLib::String& text) const override
    {
        const QByteArray bytes = EncodeCp1251(QString::fromStdString(text.to8Bit(true)));
        return TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()));
    }
};

class Id3v2Latin1Text : public TagLib::ID3v2::Latin1StringHandler
{
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override
    {
        return FromSingleBytes(data);
    }
};

// TagLib keeps the handlers in globals: set once, for every reader.
void UseCp1251ForSingleBytes()
{
    static const bool set = [] {
        static const Id3v1Text v1;
        static const Id3v2Latin1Text v2;
        TagLib::ID3v1::Tag::setStringHandler(&v1);
        TagLib::ID3v2::Tag::setLatin1StringHandler(&v2);
        return true;
    }();
    (void)set;
}

QString ToQString(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true)).trimmed();
}

// A count as stored: a whole number from 1 to 9999, else 0.
int CheckedNumber(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number > 0 && number <= kLargestNumber ? number : 0;
}

// "3/12" or "3": the position and, when given, the total.
std::pair<int, int> PositionAndTotal(const QString& text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return {CheckedNumber(text), 0};
    return {CheckedNumber(text.left(slash)), CheckedNumber(text.mid(slash + 1))};
}

QString FirstFrameText(TagLib::ID3v2::Tag& tag, const char* id)
{
    const TagLib::ID3v2::FrameList& frames = tag.frameListMap()[id];
    return frames.isEmpty() ? QString() : ToQString(frames.front()->toString());
}

void ReadId3v2(TagLib::ID3v2::Tag& tag, TrackTags& tags)
{
    tags.HasId3v2 = true;
    std::tie(tags.Track, tags.TrackTotal) = PositionAndTotal(FirstFrameText(tag, "TRCK"));
    std::tie(tags.Disc, tags.DiscTotal) = PositionAndTotal(FirstFrameText(tag, "TPOS"));
    tags.Title = FirstFrameText(tag, "TIT2");
}

// ID3v1 fills only what ID3v2 left empty.
void ReadId3v1(TagLib::ID3v1::Tag& tag, TrackTags& tags)
{
    tags.HasId3v1 = true;
    if (tags.Track == 0)
        tags.Track = tag.track() <= unsigned(kLargestNumber) ? int(tag.track()) : 0;
    if (tags.Title.isEmpty())
        tags.Title = ToQString(tag.title());
}

// What TagLib is shown of a source: its ID3v2 tag (empty when it has none)
// and the end's bytes that are not in it, where an ID3v1 tag would be.
struct TagBytes
{
    qint64 size = 0;     // the file's
    qint64 declared = 0; // the ID3v2 tag's length as its header says
    QByteArray head;
    QByteArray tail;
};

Result<TagBytes> ReadTagBytes(const QString& path)
{
    UseCp1251ForSingleBytes();
    const Result<FileEnds> ends = ReadFileEnds(
        path, kId3v2HeaderSize,
        [](const QByteArray& header) { return std::min(Id3v2Length(header), kId3v2Limit); },
        kId3v1Size);
    if (!ends.ok())
        return Result<TagBytes>::Failure(ends.error);
    const FileEnds& read = ends.value;
    TagBytes bytes{read.size, Id3v2Length(read.head), {}, {}};
    if (bytes.declared > 0)
        bytes.head = read.head;
    bytes.tail =
        read.tail.right(qsizetype(std::min<qint64>(read.size - bytes.head.size(), kId3v1Size)));
    return bytes;
}

TagLib::ByteVector ToByteVector(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()));
}

bool HoldsId3v1(const QByteArray& tail)
{
    return tail.size() == kId3v1Size && tail.startsWith("TAG");
}

} // namespace

TrackTags ReadTrackTags(const QString& path)
{
    const Result<TagBytes> read = ReadTagBytes(path);
    if (!read.ok())
        return {};
    // TagLib sees a short file with both tags where they belong, and nothing else.
    TagLib::ByteVectorStream stream(ToByteVector(read.value.head + read.value.tail));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TrackTags tags;
    if (!file.isValid())
        return tags;
    if (file.hasID3v2Tag())
        ReadId3v2(*file.ID3v2Tag(), tags);
    if (file.hasID3v1Tag())
        ReadId3v1(*file.ID3v1Tag(), tags);
    return tags;
}

Result<CopyEdit> RetagEnds(const QString& path, int track, int total)
{
    const Result<TagBytes> read = ReadTagBytes(path);
    if (!read.ok())
        return Result<CopyEdit>::Failure(read.error);
    const TagBytes& source = read.value;
    // A tag that runs past the file's end, or past our bound, cannot be told
    // from the audio: rewriting it would cut the chapter.
    if (source.declared > source.head.size())
        return Result<CopyEdit>::Failure(kTagDamaged);
    const QByteArray number = QByteArray::number(track) + '/' + QByteArray::number(total);
    const auto renumber = [&](TagLib::ID3v2::Tag& tag) {
        tag.removeFrames("TRCK");
        tag.removeFrames("TPOS");
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame("TRCK", TagLib::String::Latin1);
        frame->setText(TagLib::String(number.toStdString()));
        tag.addFrame(frame);
        return tag.render(TagLib::ID3v2::v3);
    };
    CopyEdit ends;
    TagLib::ByteVector rendered;
    if (source.head.isEmpty()) {
        TagLib::ID3v2::Tag fresh;
        rendered = renumber(fresh);
    } else {
        TagLib::ByteVectorStream stream(ToByteVector(source.head));
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid() || !file.hasID3v2Tag())
            return Result<CopyEdit>::Failure(kTagDamaged);
        rendered = renumber(*file.ID3v2Tag());
        ends.headReplaced = source.head.size();
    }
    ends.head = QByteArray(rendered.data(), qsizetype(rendered.size()));
    if (HoldsId3v1(source.tail) && source.size - source.head.size() >= kId3v1Size) {
        // ID3v1.1 keeps the track in the comment's last byte; a number it
        // cannot hold leaves none rather than a wrong one.
        ends.tail = source.tail;
        ends.tail[125] = '\0';
        ends.tail[126] = char(track <= 255 ? track : 0);
        ends.tailReplaced = kId3v1Size;
    }
    return ends;
}

OpResult RetagInPlace(const QString& path, int track, int total)
{
    const Result<CopyEdit> edit = RetagEnds(path, track, total);
    if (!edit.ok())
        return {edit.error};
    return CopyFileReplacing(path, path, {}, edit.value);
}

} // namespace tallyfold
