// The module's JavaScript face (linked after the module's own script, in its
// scope): Session's commands as Binding.cpp exports them, strings in and out.
//   const s = new M.Session(); s.build('a+b*2'); ... s.delete();
//   M.exercise(level, seed), M.version(), M.elidedQuotes(text),
//   M.stepExercise(level, seed), M.stepPlay(playing) (also on a session)

var arithEncoder = new TextEncoder();
var arithDecoder = new TextDecoder();

// A text as UTF-8 in the module's input buffer slot; its size in bytes.
// A lone surrogate becomes U+FFFD, as the encoder writes it.
function arithPut(slot, text) {
  if (typeof text !== 'string') throw new TypeError('a text was expected, not ' + typeof text);
  var n = text.length;
  // At most three bytes a UTF-16 unit; the buffer is asked for before the
  // heap is read, since asking may grow it.
  var at = _arith_input(slot, n * 3);
  var heap = HEAPU8;
  // ASCII, the usual case, a byte a unit; the rest through the encoder.
  var i = 0;
  for (; i < n; ++i) {
    var unit = text.charCodeAt(i);
    if (unit >= 0x80) break;
    heap[at + i] = unit;
  }
  if (i === n) return n;
  return i + arithEncoder.encodeInto(text.substring(i), heap.subarray(at + i, at + n * 3)).written;
}

// The answer a command left: bytes and size at the address it returned.
function arithTake(view) {
  var data = HEAPU32[view >> 2];
  var size = HEAPU32[(view >> 2) + 1];
  return size ? arithDecoder.decode(HEAPU8.subarray(data, data + size)) : '';
}

function arithExercise(level, seed) { return arithTake(_arith_exercise(level, seed)); }
function arithVersion() { return arithTake(_arith_version()); }
function arithElidedQuotes(text) { return arithTake(_arith_elided_quotes(arithPut(0, text))); }
function arithStepExercise(level, seed) { return arithTake(_arith_step_exercise(level, seed)); }
function arithStepPlay(playing) { return arithTake(_arith_step_play(playing ? 1 : 0)); }

function ArithSession() {
  this.ptr = _arith_session_new();
}

ArithSession.prototype = {
  constructor: ArithSession,
  live: function () {
    if (!this.ptr) throw new Error('the session was deleted');
    return this.ptr;
  },
  delete: function () {
    _arith_session_delete(this.live());
    this.ptr = 0;
  },
  build: function (expression) { return arithTake(_arith_build(this.live(), arithPut(0, expression))); },
  setValueText: function (name, text) {
    var s = this.live();
    return arithTake(_arith_set_value_text(s, arithPut(0, name), arithPut(1, text)));
  },
  reset: function () { _arith_reset(this.live()); },
  evaluate: function () { return arithTake(_arith_evaluate(this.live())); },
  report: function (format) { return arithTake(_arith_report(this.live(), arithPut(0, format))); },
  operands: function () { return arithTake(_arith_operands(this.live())); },
  // The grid's rows: names and values as typed, one array each.
  mainNote: function (names, values) {
    var s = this.live();
    return arithTake(_arith_main_note(s, arithPut(0, names.join('\n')), arithPut(1, values.join('\n'))));
  },
  stepEntry: function () { _arith_step_entry(this.live()); },
  stepTable: function (phase) { return arithTake(_arith_step_table(this.live(), arithPut(0, phase))); },
  stepView: function (tab, practising, translationRow, evaluationRow) {
    var s = this.live();
    return arithTake(_arith_step_view(s, arithPut(0, tab), practising ? 1 : 0, translationRow, evaluationRow));
  },
  stepPracticeStart: function (phase) { _arith_step_practice_start(this.live(), arithPut(0, phase)); },
  stepPracticeStop: function (phase) { return _arith_step_practice_stop(this.live(), arithPut(0, phase)); },
  stepChoose: function (tab, index) { return arithTake(_arith_step_choose(this.live(), arithPut(0, tab), index)); },
  stepType: function (tab, text) {
    var s = this.live();
    return arithTake(_arith_step_type(s, arithPut(0, tab), arithPut(1, text)));
  },
  stepReveal: function (tab) { return arithTake(_arith_step_reveal(this.live(), arithPut(0, tab))); },
  stepCheck: function (typed) { return arithTake(_arith_step_check(this.live(), arithPut(0, typed))); },
  stepCheckBegin: function () { _arith_step_check_begin(this.live()); },
  stepCheckEnd: function () { _arith_step_check_end(this.live()); },
  stepCheckAnswer: function () { return arithTake(_arith_step_check_answer(this.live())); },
  stepNewExercise: function (level, seed) { return arithTake(_arith_step_new_exercise(this.live(), level, seed)); },
  stepHandOver: function () { return arithTake(_arith_step_hand_over(this.live())); },
  stepHandOverNote: function () { return arithTake(_arith_step_hand_over_note(this.live())); },
  stepExercise: arithStepExercise,
  stepPlay: arithStepPlay,
  exercise: arithExercise,
  version: arithVersion,
  elidedQuotes: arithElidedQuotes,
};

Module['Session'] = ArithSession;
Module['exercise'] = arithExercise;
Module['version'] = arithVersion;
Module['elidedQuotes'] = arithElidedQuotes;
Module['stepExercise'] = arithStepExercise;
Module['stepPlay'] = arithStepPlay;
