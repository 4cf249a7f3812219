#pragma once

#include <QString>
#include <optional>

#include "core/convert/batch.h"

class QWidget;

namespace ambrelo::gui {

// What a finished batch has to tell the user of the widget: the photos that
// could not be converted and the copies made with a warning (a photo cut
// short), each with its French reason. Files of other formats are passed
// over without a word, as before.
struct BatchNotice {
    QString text;     // one or two sentences of counts
    QString files;    // "name : reason" lines, at most a screenful
    QString details;  // every file with its full path
};

// Nothing when every photo gave a whole copy.
std::optional<BatchNotice> batchNoticeOf(const convert::BatchSummary& summary);

// Shows the notice in a box that does not hold the widget or the send box:
// the batch is over and its copies are already on their way to the send box.
void showBatchNotice(QWidget* parent, const BatchNotice& notice);

}  // namespace ambrelo::gui
