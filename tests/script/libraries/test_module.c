/* A script module built against the public header alone. */
#include <kinelo2_plugin.h>

/* Two results come back in a fixed order, the total and then the argument count: 1 and 2.5 give
   3.5 and 2, and no arguments give 0 and 0. */
static void sum(SCRIPT_MODULE_ARGS* args) {
  double total = 0;
  for (int32_t i = 0; i < args->get_argument_count(); ++i) total += args->get_argument_number(i);
  args->push_number(total);
  args->push_integer(args->get_argument_count());
}

/* Results are pushed on both sides of two errors, so a caller can tell which text is reported and
   what becomes of the integers. */
static void fail(SCRIPT_MODULE_ARGS* args) {
  args->push_integer(1);
  args->set_error("first error");
  args->set_error("module failed");
  args->push_integer(2);
}

/* Asks for what is not there: the argument after the last one, table and array fields of a number. */
static void probe(SCRIPT_MODULE_ARGS* args) {
  /* Argument indices start at zero, so the count itself is the first index past the end. */
  const int32_t past = args->get_argument_count();
  int32_t zeros[8];
  zeros[0] = args->get_argument_integer(past);
  zeros[1] = args->get_argument_number(past) != 0.0;
  zeros[2] = args->get_argument_string(past) != NULL;
  zeros[3] = args->get_argument_boolean(past);
  zeros[4] = args->get_table_integer(0, "x") + (args->get_table_number(0, "x") != 0.0);
  zeros[5] = (args->get_table_string(0, "x") != NULL) + args->get_table_boolean(0, "x");
  zeros[6] = args->get_array_length(0) + args->get_array_integer(0, 0) + (args->get_array_string(0, 0) != NULL);
  zeros[7] = args->get_argument_integer(-1) + (args->get_argument_pointer(-1) != NULL);
  args->push_integer_array(zeros, 8);
}

/* The smallest array there is: a null pointer goes with length zero, so there is no element to
   read. */
static void empty(SCRIPT_MODULE_ARGS* args) { args->push_integer_array(NULL, 0); }

static void tables(SCRIPT_MODULE_ARGS* args) {
  const char* keys[3] = {"w", "name", "second"};
  double numbers[1];
  const char* texts[3];
  numbers[0] = args->get_table_number(0, "w") * 2;
  texts[0] = args->get_table_string(0, "name");
  texts[1] = args->get_array_string(1, 1);
  texts[2] = args->get_table_boolean(0, "flag") ? "flag" : "no flag";
  args->push_number_table(keys, numbers, 1);
  /* Skipping the first key pairs "name" with texts[0] and "second" with texts[1]; texts[2] goes
     out only in the string array. */
  args->push_string_table(keys + 1, texts, 2);
  args->push_string_array(texts, 3);
  args->push_boolean(args->get_array_length(1) == 3);
  args->push_integer(args->get_array_integer(1, 2));
}

static void flood(SCRIPT_MODULE_ARGS* args) {
  for (int32_t i = 0; i < 100000; ++i) args->push_integer(i);
}

static void crash(SCRIPT_MODULE_ARGS* args) {
  /* The volatile access keeps the store from being optimised away. */
  volatile int* nothing = (volatile int*)(args->get_argument_pointer(0));
  *nothing = 1;
}

/* The list carries no count, so the null pair has to stay last. */
static SCRIPT_MODULE_FUNCTION functions[] = {
    {u"sum", sum},       {u"fail", fail},   {u"probe", probe}, {u"empty", empty},
    {u"tables", tables}, {u"flood", flood}, {u"crash", crash}, {NULL, NULL},
};

/* Static storage keeps the returned pointer valid after the call. */
static SCRIPT_MODULE_TABLE table = {u"test module", functions};

KINELO2_EXPORT SCRIPT_MODULE_TABLE* GetScriptModuleTable(void) { return &table; }
