/*
 * Builds the scenario language's reference tables and renders them as Markdown. Each subsystem
 * function (control, wait, system, UI, network, layer, text, sound) returns its own vector of
 * TagSchema. TagSchemas concatenates them once, in that fixed order, into a static vector that
 * FindTagSchema and ReferenceText then read. Shared attribute lists are static tables that each
 * tag copies and joins with its own attributes. Set and clear tags for events are generated in
 * loops from EventPair tables. ReferenceText walks the tags, the easing list and
 * VarFunctionSchemas in that order, writing one heading and one escaped attribute table per entry.
 */
#include "tags/TagSchema.h"

#include <algorithm>

namespace sorbeth {

namespace {

using T = AttributeType;
using Attributes = std::vector<AttributeSchema>;

// Takes the first list by value, so the caller's copy is extended and returned and the shared
// static lists are never changed. The order is kept: a's attributes come first. For example, key
// joined with HandlerTarget gives key, file, label, call, handler.
Attributes Join(Attributes a, const Attributes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Where a handler command goes when it runs: a key, an event, a layer's pointer event, a link,
// the answer of an HTTP request.
const Attributes& HandlerTarget() {
  // A function-local static, built on the first call and returned by reference, so every tag that
  // joins it copies the same four entries in the same order.
  static const Attributes kTarget = {
      {"file", T::kScenario, "the current file", false, "scenario file to go to"},
      {"label", T::kLabel, "the start of the file", false, "label to go to"},
      {"call", T::kFlag, "0", false, "call the target as a subroutine (back with [return])"},
      {"handler", T::kTagName, "", false,
       "a tag or macro run next with all of this tag's attributes"},
  };
  // The reference stays valid for the rest of the program, because the vector is a static.
  return kTarget;
}

// The display properties of layers and message windows; an absent one is left as it is.
const Attributes& DisplayProperties() {
  // Every entry has an empty default and is not required, which fits the rule that an absent
  // property leaves the current value unchanged.
  static const Attributes kDisplay = {
      {"left", T::kInt, "", false, "x position in pixels"},
      {"top", T::kInt, "", false, "y position in pixels"},
      {"alpha", T::kInt, "", false, "opacity, 0 (clear) to 255 (opaque)"},
      {"anchorx", T::kInt, "", false, "x of the centre of rotation and scaling"},
      {"anchory", T::kInt, "", false, "y of the centre of rotation and scaling"},
      {"rotate", T::kInt, "", false, "rotation in degrees"},
      {"xscale", T::kInt, "", false, "horizontal scale in percent (100: natural size)"},
      {"yscale", T::kInt, "", false, "vertical scale in percent"},
      {"reversex", T::kFlag, "", false, "mirror left to right"},
      {"reversey", T::kFlag, "", false, "mirror top to bottom"},
      {"visible", T::kFlag, "", false, "show (any value but 0) or hide (0)"},
      {"clip", T::kList, "", false, "source rectangle x,y,width,height (exactly four numbers)"},
      {"layermode", T::kChoice, "", false, "blend mode", "normal|add|screen|multiply"},
  };
  // Returned by reference like HandlerTarget; lyprop and anime copy it through Join.
  return kDisplay;
}

// The text style attributes of `font` and `fontdefault`; an absent one is left as it is.
const Attributes& TextStyle() {
  // Unlike DisplayProperties, most entries here carry a default text. Those defaults appear only
  // in the Default column of the reference; nothing in this file applies them.
  static const Attributes kStyle = {
      {"face", T::kText, "the system's Gothic", false, "font of the text: a font file or family"},
      {"rubyface", T::kText, "as face", false, "font of ruby text"},
      {"size", T::kInt, "24", false, "pixel size of the text"},
      {"rubysize", T::kInt, "8", false, "pixel size of ruby text"},
      {"color", T::kColour, "ffffff", false, "text colour"},
      {"shadowcolor", T::kColour, "000000", false, "shadow colour"},
      {"outlinecolor", T::kColour, "000000", false, "outline colour"},
      {"style", T::kList, "", false,
       "words added to the style: single, shadow, outline, bold, italic, underline, strikeout, "
       "outline_shadow"},
      {"align", T::kChoice, "left", false, "line alignment", "left|center|right|equalize"},
      {"left", T::kInt, "0", false, "x of the text area in the message layer"},
      {"top", T::kInt, "0", false, "y of the text area"},
      {"width", T::kInt, "640", false, "width of the text area (line length)"},
      {"height", T::kInt, "480", false, "height of the text area (page length)"},
      {"spacetop", T::kInt, "0", false, "space above the ruby row"},
      {"spacemiddle", T::kInt, "0", false, "space between the ruby row and the text row"},
      {"spacebottom", T::kInt, "0", false, "space below the text row"},
      {"kerning", T::kInt, "0", false, "extra space after each character"},
      {"rubykerning", T::kInt, "0", false, "extra space after each ruby character"},
      {"vertical", T::kSwitch, "0", false, "vertical writing"},
      {"hung", T::kSwitch, "1", false, "punctuation may hang past the line end"},
      {"alpha", T::kInt, "255", false, "opacity of each character"},
      {"rotate", T::kInt, "0", false, "rotation of each character in degrees"},
      {"xscale", T::kInt, "100", false, "horizontal scale of each character in percent"},
      {"yscale", T::kInt, "100", false, "vertical scale of each character in percent"},
      {"layermode", T::kChoice, "normal", false, "blend mode of the characters",
       "normal|add|screen|multiply"},
      {"entirealpha", T::kInt, "255", false, "opacity of the whole text"},
      {"entirerotate", T::kInt, "0", false, "rotation of the whole text in degrees"},
      {"entirexscale", T::kInt, "100", false, "horizontal scale of the whole text in percent"},
      {"entireyscale", T::kInt, "100", false, "vertical scale of the whole text in percent"},
      {"entireanchorx", T::kInt, "0", false, "x of the whole text's pivot, from left"},
      {"entireanchory", T::kInt, "0", false, "y of the whole text's pivot, from top"},
      {"anchorcenter", T::kSwitch, "1", false, "put the pivot at the centre of the laid-out text"},
      {"visible", T::kSwitch, "1", false, "kept and reported with the style"},
  };
  // Shared, unchanged, by font (joined with stack) and by fontdefault (as is).
  return kStyle;
}

// The attributes of `trans`, which `load` passes on to it.
Attributes TransitionAttributes(bool typeRequired) {
  // Built anew on each call and returned by value. The flag only decides whether type is required:
  // trans passes true, while load passes false so that a load without type is allowed.
  return {{"type", T::kChoice, "", typeRequired,
           "0 end the running one, 1 cross-fade, 2 rule image", "0|1|2"},
          {"time", T::kInt, "0", false, "duration in milliseconds"},
          {"rule", T::kFile, "", false, "type 2: greyscale rule image"},
          {"vague", T::kInt, "0", false, "type 2: softness of the rule's edge"},
          {"input", T::kChoice, "1", false,
           "0 a click does not cut it, 2 only skipping cuts it, other values a click cuts it",
           "0|1|2"}};
}

// `lytween` and `scetween` animate these.
constexpr const char* kTweenParams = "left|top|alpha|xscale|yscale|rotate";
// The single string holds 31 curve names separated by '|'. ValuesText compares an attribute's
// values with it by content, so any attribute whose list is exactly this text prints a pointer to
// the one easing section rather than repeating the names.
constexpr const char* kEasings =
    "linear|easein_quad|easeout_quad|easeinout_quad|easein_cubic|easeout_cubic|easeinout_cubic|"
    "easein_quart|easeout_quart|easeinout_quart|easein_quint|easeout_quint|easeinout_quint|"
    "easein_expo|easeout_expo|easeinout_expo|easein_circ|easeout_circ|easeinout_circ|"
    "easein_sine|easeout_sine|easeinout_sine|easein_back|easeout_back|easeinout_back|"
    "easein_elastic|easeout_elastic|easeinout_elastic|easein_bounce|easeout_bounce|"
    "easeinout_bounce";

// A pair of tags that set and clear one engine event's handler.
struct EventPair {
  // The name of the tag that installs the handler; it is also used in the generated example and in
  // the clear tag's meaning.
  const char* set;
  // The name of the tag that removes the handler set by the tag in set.
  const char* del;
  // A phrase that is appended to "run a handler when ", so it has to read as a clause.
  const char* when;
};
// Each of the 11 pairs becomes two tags at the end of SystemTags: the set tag takes the
// HandlerTarget attributes and the clear tag takes none.
constexpr EventPair kEngineEvents[] = {
    {"setonautomodein", "delonautomodein", "auto mode starts"},
    {"setonautomodeout", "delonautomodeout", "auto mode ends"},
    {"setoncommandskipin", "deloncommandskipin", "skipping starts"},
    {"setoncommandskipout", "deloncommandskipout", "skipping ends"},
    {"setoncontrolskipin", "deloncontrolskipin", "the skip key is pressed"},
    {"setoncontrolskipout", "deloncontrolskipout", "the skip key is released"},
    {"setonhidein", "delonhidein", "the message windows are hidden"},
    {"setonhideout", "delonhideout", "the message windows come back"},
    {"setonbacklogin", "delonbacklogin", "the backlog opens"},
    {"setonbacklogout", "delonbacklogout", "the backlog closes"},
    {"setondirchg", "delondirchg", "the screen direction changes (never on this platform)"},
};
// Each of the 6 pairs becomes two tags at the end of LayerTags. Both tags carry an id, and the set
// tag also takes the HandlerTarget attributes.
constexpr EventPair kLayerEvents[] = {
    {"setonclick", "delonclick", "the layer is clicked"},
    {"setonrollover", "delonrollover", "the pointer enters the layer"},
    {"setonrollout", "delonrollout", "the pointer leaves the layer"},
    {"setondragin", "delondragin", "a drag of the layer starts"},
    {"setondrag", "delondrag", "the layer is dragged"},
    {"setondragout", "delondragout", "the layer is dropped"},
};

// Of the tags listed here, only calllua passes true as the fifth field, which adds the line about
// other attributes being passed on. An empty attribute list makes ReferenceText print "No
// attributes." for that tag.
std::vector<TagSchema> ControlTags() {
  return {
      {"jump", "continue at another place", "[jump file=chapter2.iet label=start]",
       {{"file", T::kScenario, "the current file", false, "scenario file"},
        {"label", T::kLabel, "the start of the file", false, "label"}}},
      {"call", "run another place as a subroutine; [return] comes back",
       "[call file=common.iet label=menu]",
       {{"file", T::kScenario, "the current file", false, "scenario file"},
        {"label", T::kLabel, "the start of the file", false, "label"}}},
      {"return", "back from [call] or a macro; with nothing to return to, the game ends",
       "[return]", {}},
      {"exit", "end the game", "[exit]", {}},
      {"if", "run the block up to [elseif], [else] or [/if] when the condition is not 0",
       "[if estimate=\"$f.score >= 10\"]",
       {{"estimate", T::kInt, "", true, "the condition, usually a $ expression"}}},
      {"elseif", "another condition of an [if] block", "[elseif estimate=\"$f.score >= 5\"]",
       {{"estimate", T::kInt, "", false, "the condition, usually a $ expression"}}},
      {"else", "the branch of an [if] block taken when no condition held", "[else]", {}},
      {"/if", "end of an [if] block", "[/if]", {}},
      {"loop", "repeat the block up to [/loop] while the condition is not 0",
       "[loop estimate=\"$f.i < 3\"]",
       {{"estimate", T::kInt, "", true, "the condition, tested at every round"}}},
      {"/loop", "end of a [loop] block", "[/loop]", {}},
      {"tag", "run one command written as comma-separated text", "[tag data=\"wait,time,500\"]",
       {{"data", T::kText, "", false, "name, then name,value pairs; \\, for a comma in a value"}}},
      {"macroadd", "add a macro file: its labels become tags", "[macroadd file=macro2.iet]",
       {{"file", T::kScenario, "", true, "scenario file holding macros"}}},
      {"macrodel", "remove a macro file", "[macrodel file=macro2.iet]",
       {{"file", T::kScenario, "", false, "scenario file added before"}}},
      {"var", "set a variable, or call a system function (see below)",
       "[var name=f.count data=\"$f.count + 1\"]",
       {{"name", T::kVariable, "", true, "variable to set"},
        {"data", T::kText, "", false, "the value (a $ expression is computed first)"},
        {"system", T::kChoice, "", false, "system function to call (see the var functions)"}}},
      {"lua", "Lua code up to [/lua], run when the file is loaded", "[lua]function f() end[/lua]",
       {}},
      {"calllua", "call a Lua function", "[calllua function=on_start]",
       {{"function", T::kText, "", true,
         "function name; the tag's attributes are passed to it"}},
       true},
      {"callnative", "call a function of a native module in the game folder",
       "[callnative module=ext.so method=hello param=x result=f.answer]",
       {{"module", T::kFile, "", false, "shared library (a .dll name is also looked for as .so)"},
        {"method", T::kText, "", false, "exported function"},
        {"param", T::kText, "", false, "text handed to the function"},
        {"result", T::kVariable, "", false, "variable that receives the answer"}}},
      {"debugreload", "load every running scenario again (debugging)", "[debugreload]", {}},
  };
}

// Click and time waits, and the reader's auto, skip and hide permissions. The choice values are
// written as '|' lists, which ValuesText splits into back-quoted words.
std::vector<TagSchema> WaitTags() {
  return {
      {"@", "wait for a click (also written @ alone)", "[@]", {}},
      {"stop", "stop until a handler (a key, a click on a layer...) goes on", "[stop]", {}},
      {"wait", "wait for a time or for text and effects",
       "[wait time=1000 input=1]",
       {{"time", T::kInt, "0", false, "milliseconds (scenario 0)"},
        {"scenario", T::kChoice, "0", false,
         "0 wait for time, 1 until the text is shown, 2 until text effects end", "0|1|2"},
        {"input", T::kChoice, "0", false,
         "0 input does not cut the wait, 1 a click ends it, 2 as 0 but skipped while skipping",
         "0|1|2"}}},
      {"automode", "auto-mode settings", "[automode allow=1 layer=auto_icon]",
       {{"allow", T::kSwitch, "", true, "whether the reader may start auto mode"},
        {"layer", T::kLayer, "", false, "indicator layer shown in auto mode; absent: none"},
        {"stopbyclick", T::kFlag, "", false, "a click stops auto mode"},
        {"stopbystop", T::kFlag, "", false, "[stop] stops auto mode"},
        {"syncse", T::kList, "", false, "effect channels auto mode waits for"}}},
      {"skip", "allow or forbid skipping", "[skip allow=0]",
       {{"allow", T::kSwitch, "", true, "whether the reader may skip"}}},
      {"hide", "message-window hiding", "[hide allow=1 window=msgwin,namebox]",
       {{"allow", T::kSwitch, "", true, "whether the reader may hide the windows"},
        {"window", T::kList, "", false, "layers hidden with the message windows"}}},
      {"exec", "do what a key of the reader would do", "[exec command=backlog]",
       {{"command", T::kChoice, "", true, "the action",
         "rclick|automode|skip|hide|backlog|fullscreen"}}},
  };
}

// Built as a named vector rather than returned directly, because the engine event tags are
// appended after the fixed entries. This puts them after "file" in TagSchemas and in the
// reference.
std::vector<TagSchema> SystemTags() {
  std::vector<TagSchema> tags = {
      {"reset", "write the persistent data and start the game again", "[reset]", {}},
      {"rclick",
       "right-click settings",
       "[rclick allow=1 file=rclick.iet]",
       {{"allow", T::kSwitch, "", true, "whether right-click runs its script"},
        {"file", T::kScenario, "rclick.iet", false, "scenario called on a right-click"}}},
      {"autosave",
       "automatic save",
       "[autosave allow=1]",
       {{"allow", T::kChoice, "", true, "automatic-save mode", "0|1|2"}}},
      {"keyconfig",
       "bind an engine action to keys",
       "[keyconfig role=0 keys=1,13,32]",
       {{"role", T::kInt, "", false, "action number (see the default keys)"},
        {"keys", T::kList, "", false, "key codes; absent: the action has no key"}}},
      {"setonpush", "run a handler when a key is pressed", "[setonpush key=27 label=menu]",
       Join({{"key", T::kInt, "", false, "key code"}}, HandlerTarget())},
      {"delonpush",
       "remove a key's handler",
       "[delonpush key=27]",
       {{"key", T::kInt, "", false, "key code"}}},
      {"dialog",
       "show a message box",
       "[dialog title=Quit message=\"Quit now?\" varname=f.yes]",
       {{"message", T::kText, "", false, "the text"},
        {"title", T::kText, "", false, "the caption"},
        {"varname", T::kVariable, "", false, "with it, Yes/No buttons; 1 for Yes, 0 for No"}}},
      {"caption",
       "window title",
       "[caption data=\"My game\"]",
       {{"data", T::kText, "", true, "the title"}}},
      {"openbrowser",
       "open an address in the desktop's browser",
       "[openbrowser url=https://example.org/]",
       {{"url", T::kText, "", true, "the address"}}},
      {"debug",
       "debug log settings",
       "[debug mode=1 level=3]",
       {{"mode", T::kChoice, "0", true,
         "0 off, 1 standard output, 2 sorbeth-console, 3 debug server", "0|1|2|3"},
        {"level", T::kInt, "", false, "highest level written (1 errors, 2 warnings, 3 info)"}}},
      {"debugprint",
       "write a line to the debug log",
       "[debugprint data=\"$f.count\" level=1]",
       {{"data", T::kText, "", false, "the text"},
        {"level", T::kInt, "0", false, "level of the line"}}},
      {"statusbar", "no effect on this platform", "[statusbar]", {}},
      {"direction",
       "no effect on this platform",
       "[direction dir=0]",
       {{"dir", T::kInt, "", true, "screen direction (ignored)"}}},
      {"vibrate", "no effect on this platform", "[vibrate]", {}},
      {"save",
       "write a game save",
       "[save file=save01.dat]",
       {{"file", T::kFile, "", true, "save file, in the save folder"}}},
      {"load", "load a game save; with type, the loaded screen appears through [trans]",
       "[load file=save01.dat type=1 time=500]",
       Join({{"file", T::kFile, "", true, "save file, in the save folder"}},
            TransitionAttributes(false))},
      {"file",
       "copy or delete files, clear the archive cache",
       "[file command=copy src=data/a.txt dst=a.txt]",
       {{"command", T::kChoice, "", false, "the action", "copy|delete|clear_cache"},
        {"src", T::kFile, "", false, "copy: the game file to copy"},
        {"dst", T::kText, "", false, "copy: the file written"},
        {"target", T::kText, "", false, "delete: the file deleted"}}},
  };
  // Pushes two tags per pair. For setonautomodein, for example, the meaning becomes "run a handler
  // when auto mode starts" and the example becomes "[setonautomodein label=on_event]".
  for (const EventPair& event : kEngineEvents) {
    tags.push_back({event.set, std::string("run a handler when ") + event.when,
                    std::string("[") + event.set + " label=on_event]", HandlerTarget()});
    // The clear tag takes no attributes, because one engine event has at most the one handler
    // named by its set tag.
    tags.push_back({event.del, std::string("remove the handler of [") + event.set + "]",
                    std::string("[") + event.del + "]", {}});
  }
  // The result holds the fixed entries followed by 22 generated tags.
  return tags;
}

// Controls made by slider and ime, and their removal. Required attributes are marked only in the
// schema that ReferenceText prints.
std::vector<TagSchema> UiTags() {
  return {
      {"slider", "a slider bound to a variable",
       "[slider id=vol x=100 y=200 width=1 background_path=bar.png controller_path=knob.png "
       "var_min=0 var_max=1000 var_name=s.volume]",
       {{"id", T::kText, "", true, "name of the control"},
        {"x", T::kInt, "", true, "x of the bar"},
        {"y", T::kInt, "", true, "y of the bar"},
        {"width", T::kInt, "", false, "present: a horizontal slider"},
        {"height", T::kInt, "", false, "present (and no width): a vertical slider"},
        {"background_path", T::kFile, "", true, "image of the bar"},
        {"controller_path", T::kFile, "", true, "image of the knob"},
        {"var_min", T::kInt, "", true, "value at the start of the bar"},
        {"var_max", T::kInt, "", true, "value at the end of the bar"},
        {"var_name", T::kVariable, "", true, "variable the slider shows and sets"}}},
      {"uidel", "delete a control", "[uidel id=vol]",
       {{"id", T::kText, "", true, "name of the control"}}},
      {"ime", "let the reader type text", "[ime varname=f.name default=Alice]",
       {{"varname", T::kVariable, "", false, "variable that receives the text"},
        {"default", T::kText, "", false, "text shown at first"},
        {"type", T::kChoice, "", false, "field: a text field at the rectangle below", "field"},
        {"left", T::kInt, "", false, "field: x"},
        {"top", T::kInt, "", false, "field: y"},
        {"width", T::kInt, "", false, "field: width"},
        {"height", T::kInt, "", false, "field: height"}}},
  };
}

// The request attributes are joined once and shared by httpget and httppost. Because HandlerTarget
// is joined here, the handler's file, label, call and handler follow the header entries. The N in
// names such as header_keyN is part of the literal name, and FindAttributeSchema matches names
// exactly.
std::vector<TagSchema> NetTags() {
  const Attributes request = Join(
      {{"url", T::kText, "", false, "the address (http:// or https://)"},
       {"varname_code", T::kVariable, "", false, "receives the status code (-1: no answer)"},
       {"varname_data", T::kVariable, "", false, "receives the body"},
       {"filename", T::kText, "", false, "store the body in this file instead"},
       {"header_keyN", T::kText, "", false, "header name N (0, 1, ...)"},
       {"header_valueN", T::kText, "", false, "header value N"}},
      HandlerTarget());
  // httppost joins its form fields after the whole request list, so in its table they come after
  // the handler target attributes.
  return {
      {"httpget", "HTTP GET request; the game waits for the answer, then goes to the target",
       "[httpget url=https://example.org/news varname_code=f.code varname_data=f.news]",
       request},
      {"httppost", "HTTP POST request of keyN with valueN (or fileN)",
       "[httppost url=https://example.org/score key0=score value0=$f.score varname_code=f.code]",
       Join(request,
            {{"keyN", T::kText, "", false, "form field name N (0, 1, ...)"},
             {"valueN", T::kText, "", false, "value of field N"},
             {"fileN", T::kFile, "", false, "file sent as field N (makes the form multipart)"}})},
      {"unison", "synchronise a save file with a server",
       "[unison file=saveg.dat server=https://example.org/sync appname=mygame id=$f.id "
       "pass=$f.pass]",
       {{"file", T::kFile, "", false, "save file"},
        {"server", T::kText, "", false, "address of the service"},
        {"appname", T::kText, "", false, "the game's name at the service"},
        {"id", T::kText, "", false, "the player's account"},
        {"pass", T::kText, "", false, "the account's password (never logged)"}}},
  };
}

// Built as a named vector, because the layer event tags are appended after the fixed entries, as
// in SystemTags.
std::vector<TagSchema> LayerTags() {
  std::vector<TagSchema> tags = {
      {"lyc",
       "create an image layer (on the back page: shown by [flip] or [trans])",
       "[lyc id=bg file=image/room.png]",
       {{"id", T::kLayer, "", true, "layer path; a.b is the child b of layer a"},
        {"file", T::kFile, "", true, "image (PNG or JPEG)"},
        {"mask", T::kFile, "", false, "greyscale image of the same size multiplying the alpha"}}},
      {"lyprop", "change a layer's properties", "[lyprop id=bg left=100 top=50 alpha=128]",
       Join(
           Join({{"id", T::kLayer, "", true, "layer path, ! for the root, ~NAME a message window"}},
                DisplayProperties()),
           {{"clickablethreshold", T::kInt, "", false, "lowest alpha of a pixel that takes clicks"},
            {"draggable", T::kFlag, "", false, "the reader can drag the layer"}})},
      {"lydel",
       "delete a layer and its children",
       "[lydel id=bg]",
       {{"id", T::kLayer, "", true, "layer path"}}},
      {"animedel",
       "delete an animation (as [lydel])",
       "[animedel id=sparkle]",
       {{"id", T::kLayer, "", true, "layer path"}}},
      {"lydrag",
       "start dragging a layer as if the pointer were pressed on it",
       "[lydrag id=card]",
       {{"id", T::kLayer, "", false, "layer path"}}},
      {"lyedit",
       "edit a layer's pixels",
       "[lyedit id=bg mode=negative]",
       {{"id", T::kLayer, "", false, "layer path"},
        {"mode", T::kChoice, "", false, "negative inverts the colours", "negative"}}},
      {"anime", "frame animation: init, then add frames, then end",
       "[anime id=sparkle mode=add file=spark2.png time=100]",
       Join({{"id", T::kLayer, "", true, "layer path"},
             {"mode", T::kChoice, "", true,
              "init creates it with its first frame, add appends a frame, end closes the loop",
              "init|add|end"},
             {"file", T::kFile, "", false, "image of the frame (init and add)"},
             {"mask", T::kFile, "", false, "greyscale mask of the frame"},
             {"time", T::kInt, "0", false, "milliseconds from the start (add and end)"}},
            DisplayProperties())},
      {"flip", "show the back page at once", "[flip]", {}},
      {"lytween",
       "animate a layer property",
       "[lytween id=bg param=alpha from=0 to=255 msec=500 ease=easeout_quad]",
       {{"id", T::kLayer, "", true, "layer path, ! for the root, ~NAME a message window"},
        {"param", T::kChoice, "", true, "property", kTweenParams},
        {"from", T::kInt, "", true, "start value (percent for scales), set at once"},
        {"to", T::kInt, "", true, "end value"},
        {"msec", T::kInt, "", true, "duration in milliseconds"},
        {"delay", T::kInt, "0", false, "milliseconds before it starts"},
        {"ease", T::kChoice, "linear", false, "easing curve", kEasings},
        {"repeat", T::kInt, "0", false, "repeats after the first run; -1 forever"},
        {"yoyo", T::kInt, "0", false,
         "further runs backwards and forwards; -1 forever; "
         "ignored with repeat"},
        {"delete", T::kFlag, "", false, "delete the layer at the end"},
        {"sync", T::kFlag, "", false, "the scenario waits for the end"}}},
      {"lytweendel",
       "finish every tween of a layer at once",
       "[lytweendel id=bg]",
       {{"id", T::kLayer, "", true, "layer path, ! or ~NAME"}}},
      {"tweenset",
       "start a set: the tweens up to [/tweenset] run one after another",
       "[tweenset]",
       {}},
      {"/tweenset", "end of a tween set; it starts now", "[/tweenset]", {}},
      {"scetween",
       "text effects of the current message layer",
       "[scetween mode=add type=in param=alpha diff=-255 msec=300]",
       {{"mode", T::kChoice, "", true, "init empties the set, add appends an effect", "init|add"},
        {"type", T::kChoice, "", true, "when the effect plays",
         "in|out|show|hide|backlog_down_in|backlog_down_out|backlog_up_in|backlog_up_out"},
        {"param", T::kChoice, "", false, "property; entire... applies to the whole text",
         "left|top|alpha|xscale|yscale|rotate|entireleft|entiretop|entirealpha|entirexscale|"
         "entireyscale|entirerotate"},
        {"diff", T::kInt, "0", false, "change from the final value"},
        {"msec", T::kInt, "0", false, "duration in milliseconds"},
        {"delay", T::kInt, "0", false, "milliseconds between characters"},
        {"randomdelay", T::kFlag, "", false, "random delays instead"},
        {"ease", T::kChoice, "linear", false, "easing curve", kEasings}}},
      {"trans", "show the back page through a transition",
       "[trans type=2 rule=rule/wipe.png time=800]", TransitionAttributes(true)},
      {"takess", "take a screenshot (kept for [savess])", "[takess]", {}},
      {"savess",
       "write the screenshot as PNG",
       "[savess file=thumb01.png width=160 height=120]",
       {{"file", T::kText, "", false, "output file, in the save folder"},
        {"width", T::kInt, "the screen width", false, "width of the picture"},
        {"height", T::kInt, "the screen height", false, "height of the picture"}}},
  };
  // For each layer event pair, this decides whether id is required, builds the set tag's attribute
  // list and pushes the set tag followed by its clear tag.
  for (const EventPair& event : kLayerEvents) {
    // The parser asks for the id of the click and rollover events only.
    const bool idRequired = std::string_view(event.set).find("drag") == std::string_view::npos;
    // The id comes first, then the handler target. For setonclick this gives id, file, label,
    // call, handler, and then penetration.
    Attributes set = Join({{"id", T::kLayer, "", idRequired, "layer path"}}, HandlerTarget());
    // Only the click and rollover set tags get penetration, which is appended after the handler
    // attributes. Their clear tags and the other events never have it.
    if (std::string_view(event.set) == "setonclick" || std::string_view(event.set) == "setonrollover")
      set.push_back({"penetration", T::kFlag, "", false, "the event reaches layers below too"});
    tags.push_back({event.set, std::string("run a handler when ") + event.when,
                    std::string("[") + event.set + " id=button label=pressed]", set});
    // The clear tag has the same idRequired as its set tag, so the two tags of one pair always
    // agree on whether id must be present.
    tags.push_back({event.del, std::string("remove the handler of [") + event.set + "]",
                    std::string("[") + event.del + " id=button]",
                    {{"id", T::kLayer, "", idRequired, "layer path"}}});
  }
  // The result holds the fixed layer tags followed by 12 generated event tags.
  return tags;
}

// Message layers, text styles, ruby, links, glyphs and the backlog. The example attributes hold
// UTF-8 text, which ReferenceText copies into the output byte for byte.
std::vector<TagSchema> TextTags() {
  // Copied once into a local, then copied again into the link entry when the returned vector is
  // built.
  const Attributes target = HandlerTarget();
  return {
      {"chgmsg", "select a message layer (made on first use)", "[chgmsg id=name_box]",
       {{"id", T::kText, "a new random name", false, "name of the message layer"},
        {"stack", T::kSwitch, "1", false, "remember the current layer for [/chgmsg]"},
        {"layered", T::kSwitch, "", false, "1 puts the layer in the layer tree, 0 draws it on top"}}},
      {"/chgmsg", "back to the message layer before [chgmsg]", "[/chgmsg]", {}},
      {"print", "show data as message text, as a text line would", "[print data=$f.name]",
       {{"data", T::kText, "", false, "the text"}}},
      {"font", "text style from here on", "[font size=32 color=ff0000 style=bold]",
       Join(TextStyle(), {{"stack", T::kSwitch, "1", false,
                           "0 replaces the top of the style stack instead of pushing"}})},
      {"/font", "back to the style before [font]", "[/font]", {}},
      {"fontinit", "back to the default style", "[fontinit]", {}},
      {"fontdefault", "set the default style (used from the next [fontinit])",
       "[fontdefault size=28]", TextStyle()},
      {"ruby", "ruby over the text up to [/ruby]", "[ruby text=かんじ]漢字[/ruby]",
       {{"text", T::kText, "", true, "the ruby"}}},
      {"/ruby", "end of ruby", "[/ruby]", {}},
      {"rt", "new line", "[rt]", {}},
      {"rp", "new page", "[rp]",
       {{"backlog", T::kFlag, "as [writebacklog]", false, "keep this page in the backlog"}}},
      {"link", "the text up to [/link] becomes a choice that goes to the target",
       "[link label=yes]Yes[/link]", target},
      {"/link", "end of a link", "[/link]", {}},
      {"linkenable", "links can be clicked", "[linkenable]", {}},
      {"linkreset", "links can be clicked (as [linkenable])", "[linkreset]", {}},
      {"linkdisable", "links cannot be clicked", "[linkdisable]", {}},
      {"glyph", "the click-wait mark of the current message layer",
       "[glyph layer=wait_icon rplayer=page_icon]",
       {{"layer", T::kLayer, "", false, "layer shown at a click wait; absent: none"},
        {"left", T::kInt, "", false, "its x; absent: after the last character"},
        {"top", T::kInt, "", false, "its y"},
        {"rplayer", T::kLayer, "as layer", false, "layer shown when the page ends"},
        {"rpleft", T::kInt, "", false, "its x"},
        {"rptop", T::kInt, "", false, "its y"},
        {"homing", T::kFlag, "", false, "the mark follows the text"}}},
      {"scein", "play the show effects of the message layer", "[scein]", {}},
      {"sceout", "play the hide effects of the message layer", "[sceout]", {}},
      {"prohibit", "line-breaking characters of the message layer",
       "[prohibit head=\"、。」\" foot=\"「\"]",
       {{"head", T::kText, "the standard set", false, "characters that never start a line"},
        {"foot", T::kText, "the standard set", false, "characters that never end a line"}}},
      {"backlog", "backlog settings", "[backlog allow=1 layer=log_bg hide=msgwin]",
       {{"allow", T::kSwitch, "", false, "whether the reader may open the backlog"},
        {"includefont", T::kFlag, "1", false, "pages keep their [font] tags"},
        {"messagelayer", T::kText, "backlog", false, "message layer that shows the pages"},
        {"layer", T::kLayer, "", false, "window picture faded in with the backlog"},
        {"hide", T::kList, "", false, "layers faded out while the backlog is open"},
        {"clear", T::kFlag, "", false, "forget every page kept"}}},
      {"writebacklog", "whether finished pages go to the backlog", "[writebacklog mode=1]",
       {{"mode", T::kFlag, "", false, "1 keeps pages; absent or 0 stops"}}},
  };
}

// Music and sound effect tags are built from two base lists. The lambdas below adjust the required
// marks on copies of those lists, so each tag's row shows its own requirements.
std::vector<TagSchema> SoundTags() {
  // Here file is already required, so splay uses the list as it is.
  const Attributes music = {
      {"file", T::kFile, "", true, "music (.ogg or .wav; the extension may be left out)"},
      {"time", T::kInt, "0", false, "fade-in in milliseconds"},
      {"gain", T::kInt, "1000", false, "volume, 0 to 1000"},
      {"loop", T::kSwitch, "1", false, "0 plays once"}};
  // All entries are optional here; each effect tag marks as required the ones it needs.
  const Attributes effect = {
      {"id", T::kText, "", false, "channel name; the same name replaces the sound"},
      {"file", T::kFile, "", false, "sound (.ogg or .wav; the extension may be left out)"},
      {"time", T::kInt, "0", false, "fade-in in milliseconds"},
      {"gain", T::kInt, "1000", false, "volume, 0 to 1000"},
      {"loop", T::kFlag, "0", false, "play again and again"},
      {"skippable", T::kInt, "0", false, "not 0: not played while skipping"}};
  // Takes the list by value and sets required on every attribute whose name appears in names. A
  // name that matches nothing is ignored without notice. For seplay, id and file become required,
  // while time, gain, loop and skippable stay optional.
  auto required = [](Attributes attributes, std::initializer_list<const char*> names) {
    // A nested loop, comparing each attribute with each listed name; both lists are a handful of
    // entries long.
    for (AttributeSchema& a : attributes) {
      for (const char* name : names) {
        if (std::string_view(a.name) == name) a.required = true;
      }
    }
    return attributes;
  };
  // Takes a copy and clears required on every attribute, so voice shows all six effect attributes
  // as optional.
  auto optional = [](Attributes attributes) {
    for (AttributeSchema& a : attributes) a.required = false;
    return attributes;
  };
  // Each call of required or optional works on its own copy, so sfadein and sxfade both mark time
  // as required without touching music, which splay uses unchanged.
  return {
      {"splay", "play music", "[splay file=bgm/theme]", music},
      {"sfadein", "play music with a fade-in", "[sfadein file=bgm/theme time=2000]",
       required(music, {"time"})},
      {"sxfade", "cross-fade to other music", "[sxfade file=bgm/night time=3000]",
       required(music, {"time"})},
      {"sfade", "change the music's volume", "[sfade gain=300 time=1000]",
       {{"time", T::kInt, "0", false, "milliseconds"},
        {"gain", T::kInt, "0", false, "volume, 0 to 1000"}}},
      {"sfadeout", "fade the music out", "[sfadeout time=2000]",
       {{"time", T::kInt, "0", true, "milliseconds"}}},
      {"sstop", "stop the music", "[sstop]", {{"time", T::kInt, "0", false, "fade-out ms"}}},
      {"seplay", "play a sound effect", "[seplay id=door file=se/door]",
       required(effect, {"id", "file"})},
      {"sefadein", "play a sound effect with a fade-in", "[sefadein id=rain file=se/rain time=1000 loop=1]",
       required(effect, {"id", "file", "time"})},
      {"sefadeout", "fade a sound effect out", "[sefadeout id=rain time=1000]",
       {{"id", T::kText, "", true, "channel name"},
        {"time", T::kInt, "0", true, "milliseconds"}}},
      {"sestop", "stop a sound effect", "[sestop id=rain]",
       {{"id", T::kText, "", true, "channel name"},
        {"time", T::kInt, "0", false, "fade-out ms"}}},
      {"voice", "play a voice (the backlog can play it again)",
       "[voice id=voice file=voice/a001]", optional(effect)},
      {"/voice", "end of the voiced text, for the backlog", "[/voice]", {}},
      {"video", "play a movie over the window, or an .mja animation in a layer",
       "[video file=movie/op.mp4 skip=1]",
       {{"file", T::kFile, "", true, "movie, or .mja animation with id"},
        {"id", T::kLayer, "", false, "present: layer that shows the .mja animation"},
        {"skip", T::kChoice, "1", false,
         "movie: 0 cannot be skipped, 1 a click or skipping ends it, 2 action 1 ends it",
         "0|1|2"},
        {"loop", T::kFlag, "0", false, "animation: play again and again"}}},
  };
}

}  // namespace

// Gives the word printed in the Type column of the reference tables.
const char* AttributeTypeName(AttributeType type) {
  // Each enumerator has its own case, so no default is written; a value outside the enumerators
  // leaves the switch and gets "text".
  switch (type) {
    case T::kText: return "text";
    case T::kInt: return "number";
    case T::kSwitch: return "0/1";
    case T::kFlag: return "flag";
    case T::kChoice: return "word";
    case T::kList: return "list";
    case T::kColour: return "colour";
    case T::kFile: return "file";
    case T::kScenario: return "scenario";
    case T::kLabel: return "label";
    case T::kLayer: return "layer";
    case T::kVariable: return "variable";
    case T::kTagName: return "tag";
  }
  return "text";
}

// The immediately invoked lambda fills the static vector once, on the first call; later calls
// return the same vector. Its order (control, wait, system, UI, network, layer, text, sound) is
// the order of the reference, and it decides which entry FindTagSchema returns if a name appears
// twice.
const std::vector<TagSchema>& TagSchemas() {
  static const std::vector<TagSchema> kTags = [] {
    std::vector<TagSchema> tags;
    // auto deduces one function pointer type for the braced list, which works because all eight
    // builders share the signature std::vector<TagSchema>().
    for (auto part : {ControlTags, WaitTags, SystemTags, UiTags, NetTags, LayerTags, TextTags,
                      SoundTags}) {
      // Each builder runs exactly once, during this initialisation, and its entries are copied
      // into the combined vector.
      std::vector<TagSchema> more = part();
      tags.insert(tags.end(), more.begin(), more.end());
    }
    return tags;
  }();
  return kTags;
}

// A linear search through the combined vector. The match is exact and case-sensitive, so "/if"
// needs its slash and "If" finds nothing. Returns nullptr when there is no match. Otherwise it
// returns a pointer into the static vector, which stays valid for the rest of the program.
const TagSchema* FindTagSchema(std::string_view name) {
  for (const TagSchema& tag : TagSchemas()) {
    if (tag.name == name) return &tag;
  }
  return nullptr;
}

// A linear, exact search through one tag's attributes. The pointer it returns lives as long as the
// tag; for tags from TagSchemas, that is the rest of the program. Returns nullptr when there is no
// match.
const AttributeSchema* FindAttributeSchema(const TagSchema& tag, std::string_view name) {
  for (const AttributeSchema& attribute : tag.attributes) {
    if (name == attribute.name) return &attribute;
  }
  return nullptr;
}

// The functions that [var system=...] can call, in the order of the reference. Like TagSchemas,
// the table is built once and returned by reference.
const std::vector<VarFunctionSchema>& VarFunctionSchemas() {
  static const std::vector<VarFunctionSchema> kFunctions = {
      {"var_exist", "1 when the variable target exists, else 0",
       {{"target", T::kVariable, "", false, "variable name"},
        {"local", T::kFlag, "", false, "look in the innermost local scope only"}}},
      {"array", "an empty array: name.size is 0", {}},
      {"random", "a random number from min to max (both given), else from 0 to 65535",
       {{"min", T::kInt, "", false, "lowest value"}, {"max", T::kInt, "", false, "highest value"}}},
      {"length", "the length of source in bytes", {{"source", T::kText, "", false, "the text"}}},
      {"find", "the byte position of string in source, -1 when absent",
       {{"source", T::kText, "", false, "the text searched"},
        {"string", T::kText, "", false, "the text looked for"}}},
      {"substr", "length bytes of source from position",
       {{"source", T::kText, "", false, "the text"},
        {"position", T::kInt, "0", false, "first byte, from 0"},
        {"length", T::kInt, "0", false, "number of bytes"}}},
      {"implode", "the elements of the array source joined with delimiter",
       {{"source", T::kVariable, "", false, "array name"},
        {"delimiter", T::kText, ",", false, "text between elements"}}},
      {"explode", "the array name.0, name.1, ... (name.size) of source split at delimiter",
       {{"source", T::kText, "", false, "the text"},
        {"delimiter", T::kText, ",", false, "the separator"},
        {"escape", T::kText, "\\", false, "a byte that makes the next byte plain text"}}},
      {"convert_encoding", "source converted between sjis, euc, jis and utf8",
       {{"source", T::kText, "", false, "the text"},
        {"from", T::kChoice, "", false, "its encoding", "sjis|euc|jis|utf8"},
        {"to", T::kChoice, "", false, "the encoding wanted", "sjis|euc|jis|utf8"}}},
      {"to_utf8", "source from Shift_JIS to UTF-8", {{"source", T::kText, "", false, "the text"}}},
      {"to_sjis", "source from UTF-8 to Shift_JIS", {{"source", T::kText, "", false, "the text"}}},
      {"character_reference_to_utf8", "source with every &#N; and &#xN; as UTF-8",
       {{"source", T::kText, "", false, "the text"}}},
      {"url_encode", "source with every byte but A-Z a-z 0-9 - . _ ~ as %XX",
       {{"source", T::kText, "", false, "the text"}}},
      {"url_decode", "source with + as a space and %XX as its byte",
       {{"source", T::kText, "", false, "the text"}}},
      {"base64_encode", "source in Base64", {{"source", T::kText, "", false, "the bytes"}}},
      {"hmac_sha1_base64", "the HMAC-SHA1 of message under key, in Base64",
       {{"message", T::kText, "", false, "the message"},
        {"key", T::kText, "", false, "the key (20 bytes or more)"}}},
      {"date", "name.year, .month, .day, .hour, .minute, .second of the local time", {}},
      {"unixtime", "seconds since 1970-01-01 00:00 UTC", {}},
      {"os", "the system: linux", {}},
      {"screen_width", "the width of the game screen", {}},
      {"screen_height", "the height of the game screen", {}},
      {"fullscreen", "1 in full screen, else 0", {}},
      {"get_layer_info",
       "name.left, .top, .width, .height, .alpha, .xscale, .yscale, .rotate, .layermode, "
       ".visible of the layer id; with style=map, those of every layer as name.ID.left ...",
       {{"id", T::kLayer, "", false, "layer path"},
        {"style", T::kChoice, "", false, "map: every layer", "map"}}},
      {"get_font", "the array of installed Japanese font families",
       {{"monospace", T::kFlag, "", false, "fixed-pitch families only"},
        {"vertical", T::kFlag, "", false, "vertical-writing families (names with @) only"}}},
      {"get_message_layer_width", "the width of the current message layer", {}},
      {"get_message_layer_height", "the height of the current message layer", {}},
      {"get_message_tags", "the array of the commands of the message layer's current page",
       {{"id", T::kText, "", false, "message layer"},
        {"allfont", T::kFlag, "", false, "the page's text styles first"}}},
      {"get_backlog_size", "the number of backlog pages", {}},
      {"get_backlog_tags", "the array of the commands of backlog page page (0 is the oldest)",
       {{"page", T::kInt, "0", false, "page number"},
        {"allfont", T::kFlag, "", false, "the page's text styles first"}}},
      {"get_sound_info",
       "name.playing (the music) and the array of effect channels: name.N.id, .playing, .gain",
       {}},
      {"file_exist", "1 when the game file exists, else 0",
       {{"file", T::kText, "", false, "file name"},
        {"save", T::kFlag, "", false, "look in the save folder"}}},
      {"file_update_time", "the time the file in the save folder was written",
       {{"file", T::kText, "", false, "file name"},
        {"format", T::kText, "yyyy/MM/dd hh:mm:ss", false, "yyyy yy MM M dd d hh h mm m ss s"},
        {"noexist", T::kText, "", false, "the result when there is no such file"}}},
      {"file_crc", "the CRC-32 of a file in hexadecimal",
       {{"file", T::kText, "", false, "file name"},
        {"zerox", T::kFlag, "", false, "prefix 0x"},
        {"caps", T::kFlag, "", false, "upper-case digits"}}},
  };
  // The vector is static, so callers may keep the reference.
  return kFunctions;
}

namespace {

// A meaning as a sentence.
std::string Sentence(std::string_view text) {
  // Copies the text and makes it a sentence for the reference. For example, "end the game" becomes
  // "End the game.".
  std::string sentence(text);
  // Only an ASCII lowercase first byte is raised, by subtracting the distance between 'a' and 'A'.
  // A capital letter, a digit, a '[' or a UTF-8 lead byte is left as it is.
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] -= 'a' - 'A';
  // The full stop is added even to empty text, which becomes ".".
  return sentence + ".";
}

// Text inside a Markdown table cell.
std::string Cell(std::string_view text) {
  // A '|' inside a Markdown table cell would start a new column, so each '|' gets a backslash in
  // front of it. For example, "a|b" becomes "a\|b"; other characters are copied unchanged.
  std::string cell;
  for (char c : text) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

// Turns an attribute's '|' list into the text appended to its meaning. For example, "0|1|2"
// becomes " (`0`, `1`, `2`)".
std::string ValuesText(const AttributeSchema& attribute) {
  // values is dereferenced directly, so it must never be null. When it is empty there is nothing
  // to append, and the loop below never runs on empty input.
  if (!*attribute.values) return std::string();
  // The comparison is by content, not by pointer, so any attribute whose list equals the easing
  // list, as written here, gets the short reference.
  if (std::string_view(attribute.values) == kEasings) return " (one of the easing curves below)";
  std::string text = " (";
  std::string_view values = attribute.values;
  // Tracing "0|1|2": bar is 1, so `0` is written, then ", " and "0|" is removed. Then `1` is
  // written, and finally find returns npos, so substr(0, npos) takes the rest, `2`, and the loop
  // ends.
  while (true) {
    const size_t bar = values.find('|');
    text += "`" + std::string(values.substr(0, bar)) + "`";
    if (bar == std::string_view::npos) break;
    text += ", ";
    values.remove_prefix(bar + 1);
  }
  return text + ")";
}

// Writes the header row and the separator row, then one row per attribute. The default and the
// meaning with its values go through Cell, so a '|' in them stays inside its column.
void AppendAttributeTable(std::string& text, const std::vector<AttributeSchema>& attributes) {
  text += "| Attribute | Type | Default | Required | Meaning |\n|---|---|---|---|---|\n";
  for (const AttributeSchema& a : attributes) {
    // The Required column shows "yes" or stays empty. The name is wrapped in back quotes without
    // going through Cell.
    text += "| `" + std::string(a.name) + "` | " + AttributeTypeName(a.type) + " | " +
            Cell(a.defaultValue) + " | " + (a.required ? "yes" : "") + " | " +
            Cell(std::string(a.meaning) + ValuesText(a)) + " |\n";
  }
}

}  // namespace

// Builds the whole reference as one Markdown string. It has three sections in fixed order: tags,
// easing curves and var functions. Each tag gets a heading, a sentence, an attribute table or "No
// attributes.", an optional pass-on line, and its example.
std::string ReferenceText() {
  std::string text;
  text += "## Tags\n\n";
  for (const TagSchema& tag : TagSchemas()) {
    // tag.name is concatenated directly after a string, so the heading reads "### [jump]" and so
    // on.
    text += "### [" + tag.name + "]\n\n" + Sentence(tag.meaning) + "\n\n";
    if (tag.attributes.empty()) {
      text += "No attributes.\n\n";
    } else {
      // A blank line follows each table, so the lines after it are not read as more rows.
      AppendAttributeTable(text, tag.attributes);
      text += "\n";
    }
    // Set only for calllua among the shown tags.
    if (tag.passesOthers) text += "Any other attribute is passed on as well.\n\n";
    // Four leading spaces turn the example into a Markdown code block, so its brackets and quotes
    // are shown as written.
    text += "    " + tag.example + "\n\n";
  }
  text += "## Easing curves\n\n";
  // The same splitting as in ValuesText, with the names back-quoted and separated by commas. The
  // empty check makes an empty list print nothing.
  std::string_view easings = kEasings;
  while (!easings.empty()) {
    const size_t bar = easings.find('|');
    text += "`" + std::string(easings.substr(0, bar)) + "`";
    // The last name has no '|' after it, so the loop ends here after writing it, and no trailing
    // comma is written.
    if (bar == std::string_view::npos) break;
    text += ", ";
    easings.remove_prefix(bar + 1);
  }
  text += "\n\n## var functions\n\n";
  // A general line shared by all var functions, which explains where the result is stored.
  text += "`[var name=R system=F ...]` stores the result of F in the variable R (or in R.field, "
          "or as the array R.size, R.0, R.1, ...).\n\n";
  // Unlike tags, a function without attributes gets no table and no "No attributes." line, only
  // its heading and result sentence.
  for (const VarFunctionSchema& function : VarFunctionSchemas()) {
    text += "### " + std::string(function.name) + "\n\n" + Sentence(function.result) + "\n\n";
    if (!function.attributes.empty()) {
      AppendAttributeTable(text, function.attributes);
      text += "\n";
    }
  }
  // The text ends with the last function's section.
  return text;
}

}  // namespace sorbeth
