// One record of the reader's output as awconvert passes it around: the
// host kit's record views (records.h), whose text, names, tab stops and
// cell widths point into the bytes of the fill call they were decoded
// from.  A view lives as long as that call's bytes (until the next fill
// call on its stream); what must outlive the call is copied out of it.
#pragma once

#include "records.h"

namespace awconvert {

using awhost::PictureView;
using awhost::RecordView;
using awhost::RecordViewData;
using awhost::TableRowView;
using awhost::TabStopsView;
using awhost::TextView;
using awhost::toRecord;
using awhost::viewOf;

} // namespace awconvert
