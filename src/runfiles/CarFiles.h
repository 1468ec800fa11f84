#pragma once

class AppContext;

// Car files (.car): whole copies of the build's vehicle options file, one
// per vehicle or set-up. Nothing in them is parsed here. The dialogs start in
// the folder of the CarPath key.

// Asks for a car file and copies it over the vehicle options file, whole or
// not at all. A name that does not exist is reported and the dialog asked
// again; a copy that fails is reported. True when the options were replaced.
bool LoadCarFile(AppContext &ctx);

// Asks for a file name and copies the vehicle options file to it, asking
// before an existing file is replaced. A name that cannot be written is
// reported and the dialog asked again. True when the car file was written.
bool SaveCarFile(AppContext &ctx);
