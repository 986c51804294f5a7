#include "foundation/NSDataQS.h"

#include <QStringDecoder>

namespace NSDataQS {

QString string(const QByteArray &data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return {};
    if (text.isNull())
        text = QStringLiteral(""); // empty data is empty text, not nil
    return text;
}

} // namespace NSDataQS
