/* The host library's C interface, called from C as any program would:
 * identification, conversion into the result and through a write
 * function, the document model, and every status with pfsconv's message.
 * Arguments: the samples folder and the golden outputs folder; the module
 * comes from $PFSFILTER_MODULE. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pfshost/pfshost.h"
#include "support/capi_check.h"

/* Checks a C library's answers against tables of expected values and golden files, and turns the
   number of failed checks into the exit status. main stores the two folders here before it runs
   any test, because sample_path and the slurp calls read them. Conversions are compared twice
   over: output held in a result, and output gathered by collect in a sink, must both equal the
   same golden bytes. Each test makes and frees its own options and results, so no state but the
   folders and the failure count passes from one test to the next. */
static const char *samples, *golden;

/* The returned path lives in one static buffer, so the next call overwrites it: use it before
   asking for another sample, and never free it. snprintf cuts a path longer than 1023 characters
   short. */
static char *sample_path(const char *name) {
    static char path[1024];
    snprintf(path, sizeof path, "%s/%s", samples, name);
    return path;
}

/* Each sample is identified from its bytes and from its file. */
static void test_identify(void) {
    static const struct {
        const char *file, *kind;
        int type_id;
        const char *mime_type;
    } cases[] = {
        {"letter-write-a.pfs", "PFS: WRITE A", 1012, "application/x-pfs-write-a"},
        {"memo-write-b.pfs", "PFS: WRITE B", 1013, "application/x-pfs-write-b"},
        {"log-ibm-writing-assistant.pfs", "IBM Writing Assistant", 1016, "application/x-ibm-writing-assistant"},
        {"report-professional-write-1.pfs", "Professional Write 1", 1014, "application/x-professional-write-1"},
        {"minutes-professional-write-2.pfs", "Professional Write 2", 1015, "application/x-professional-write-2"},
        {"notice-first-choice-2.pfs", "PFS: First Choice 2.0", 1017, "application/x-first-choice-2"},
        {"newsletter-first-choice-3.pfs", "PFS: First Choice 3.0", 1058, "application/x-first-choice-3"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        bytes b = slurp(samples, cases[i].file);
        pfshost_result *r = NULL;
        CHECK(pfshost_identify_bytes(b.data, b.size, cases[i].file, &r) == PFSHOST_OK, "%s", cases[i].file);
        /* Kinds are compared as whole strings, so a change of a single letter in the library's
           names has to be made in this table too. */
        CHECK(strcmp(pfshost_result_kind(r), cases[i].kind) == 0, "%s: %s", cases[i].file, pfshost_result_kind(r));
        CHECK(pfshost_result_type_id(r) == cases[i].type_id, "%s", cases[i].file);
        CHECK(strcmp(pfshost_result_mime_type(r), cases[i].mime_type) == 0, "%s: %s", cases[i].file,
              pfshost_result_mime_type(r));
        /* On success the message is an empty string, not NULL, which is why it can go straight
           into strcmp. */
        CHECK(strcmp(pfshost_result_message(r), "") == 0, "%s", cases[i].file);
        pfshost_result_free(r);
        /* r still holds the freed pointer here. That works because the call is expected to store a
           new result through &r, not to read the old one. */
        CHECK(pfshost_identify_file(sample_path(cases[i].file), &r) == PFSHOST_OK, "%s", cases[i].file);
        CHECK(strcmp(pfshost_result_kind(r), cases[i].kind) == 0, "%s", cases[i].file);
        CHECK(pfshost_result_type_id(r) == cases[i].type_id, "%s", cases[i].file);
        pfshost_result_free(r);
        free(b.data);
    }
}

/* Each failing call answers its status, a result with pfsconv's message,
 * no kind and no data. */
static void test_failures(void) {
    pfshost_options *bad_module = pfshost_options_new();
    /* Setting the module path succeeds although no such file exists: the path is taken as given,
       and the failure shows only when a conversion needs the module. */
    CHECK(pfshost_options_set(bad_module, "module", "/nonexistent/libpfsfilter.so") == PFSHOST_OK, "module");
    bytes letter = slurp(samples, "letter-write-a.pfs");
    /* Serves both as the path to open and as the text looked for in the message, so the message
       has to quote the path in full. */
    const char *missing = "/nonexistent/LETTER.DOC";
    /* The calls below pass sizeof text, which counts the terminating NUL as well: 39 bytes for 38
       characters. */
    static const char text[] = "Just some text, not a document at all.";
    /* One slot for each row of the table below, all NULL at first, so that a call which stores no
       result is noticed. A further row needs a larger array. */
    pfshost_result *r[8] = {NULL};
    /* The calls run while this array is being initialised, which is why it is not static. C leaves
       the order of the initialisers open, so each row writes to its own slot and relies on no
       other row. */
    const struct {
        const char *what;
        int status, expected;
        const char *message;
    } cases[] = {
        {"bytes that are no document", pfshost_identify_bytes(text, sizeof text, "notes.txt", &r[0]),
         PFSHOST_NOT_A_DOCUMENT, "notes.txt is not a PFS:Write"},
        {"no bytes", pfshost_identify_bytes(NULL, 0, "empty.doc", &r[1]), PFSHOST_NOT_A_DOCUMENT,
         "empty.doc is empty"},
        {"a missing file", pfshost_identify_file(missing, &r[2]), PFSHOST_IO_ERROR, missing},
        {"a folder", pfshost_convert_file(samples, NULL, &r[3]), PFSHOST_IO_ERROR, "folder"},
        {"converting no document", pfshost_convert_bytes(text, sizeof text, NULL, NULL, &r[4]),
         PFSHOST_NOT_A_DOCUMENT, "the document is not a PFS:Write"},
        {"no module", pfshost_convert_bytes(letter.data, letter.size, "LETTER.DOC", bad_module, &r[5]),
         PFSHOST_IO_ERROR, "cannot load the filter module"},
        {"NULL data with a size", pfshost_convert_bytes(NULL, 5, "x", NULL, &r[6]), PFSHOST_USAGE, "no bytes"},
        {"reading a missing file", pfshost_read_file(missing, NULL, &r[7]), PFSHOST_IO_ERROR, missing},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* Starts at 1 so that the zero expected below can only come from the call itself. */
        size_t size = 1;
        CHECK(cases[i].status == cases[i].expected, "%s: status %d", cases[i].what, cases[i].status);
        CHECK(r[i] != NULL, "%s", cases[i].what);
        CHECK(pfshost_result_status(r[i]) == cases[i].expected, "%s", cases[i].what);
        CHECK(contains(pfshost_result_message(r[i]), cases[i].message), "%s: %s", cases[i].what,
              pfshost_result_message(r[i]));
        /* Row 5 is let off because its bytes are a real letter: the document may be recognised
           before the module fails to load. The exemption goes by position, so a row inserted above
           it would shift it. */
        CHECK(pfshost_result_type_id(r[i]) == 0 || i == 5, "%s", cases[i].what);
        /* The && makes sure the call has written size before size is compared. */
        CHECK(pfshost_result_data(r[i], &size) == NULL && size == 0, "%s", cases[i].what);
        pfshost_result_free(r[i]);
    }
    /* Without out, the status alone. */
    CHECK(pfshost_convert_file(missing, NULL, NULL) == PFSHOST_IO_ERROR, "out NULL");
    CHECK(pfshost_identify_file(NULL, NULL) == PFSHOST_USAGE, "path NULL");
    pfshost_options_free(bad_module);
    free(letter.data);
}

/* Refused option values leave the options as they were and say why. */
static void test_options(void) {
    static const struct {
        const char *name, *value;
        int expected;
        const char *message;
    } cases[] = {
        {"to", "md", PFSHOST_OK, ""},
        {"to", "HTM", PFSHOST_OK, ""},
        {"to", "rtf", PFSHOST_USAGE, "unknown output format 'rtf'"},
        {"encoding", "cp850", PFSHOST_OK, ""},
        {"encoding", "klingon", PFSHOST_USAGE, "klingon"},
        {"width", "72", PFSHOST_OK, ""},
        {"width", "-3", PFSHOST_USAGE, "width '-3' is not a number of columns"},
        {"width", "10001", PFSHOST_USAGE, "from 0 to 10000"},
        {"headers", "0", PFSHOST_OK, ""},
        {"headers", "yes", PFSHOST_USAGE, "headers 'yes' is neither 0 nor 1"},
        {"commands", "2", PFSHOST_USAGE, "commands '2'"},
        {"module", "", PFSHOST_USAGE, "path of libpfsfilter.so"},
        {"colour", "red", PFSHOST_USAGE, "unknown option 'colour'"},
        /* A NULL argument after a call that succeeded: the message is this
         * call's, not the last failure's nor the success's "". */
        {"to", "md", PFSHOST_OK, ""},
        {NULL, "md", PFSHOST_USAGE, "no option name given"},
        {"headers", "yes", PFSHOST_USAGE, "headers 'yes'"},
        {"width", NULL, PFSHOST_USAGE, "no value given (NULL) for option width"},
    };
    /* One options object goes through all the rows in order, so each message is read right after
       its own call, with whatever the rows before it left behind. Changing the order changes what
       the rows with NULL arguments show. */
    pfshost_options *o = pfshost_options_new();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const char *name = cases[i].name ? cases[i].name : "(NULL)";
        const char *value = cases[i].value ? cases[i].value : "(NULL)";
        const int status = pfshost_options_set(o, cases[i].name, cases[i].value);
        CHECK(status == cases[i].expected, "%s=%s: %d", name, value, status);
        CHECK(contains(pfshost_options_message(o), cases[i].message), "%s=%s: %s", name, value,
              pfshost_options_message(o));
        /* An expected message of "" says little when it is only searched for, so this ties the two
           together both ways: an accepted value leaves the message empty, and a refused one must
           leave some text. */
        CHECK((status == PFSHOST_OK) == (pfshost_options_message(o)[0] == '\0'), "%s=%s", name, value);
    }
    CHECK(pfshost_options_set(NULL, "to", "md") == PFSHOST_USAGE, "NULL options");
    pfshost_options_free(o);
    /* Both free functions have to accept NULL, as free does. There is nothing to compare:
       returning at all is the check. */
    pfshost_options_free(NULL);
    pfshost_result_free(NULL);

    /* Names are taken in either case and by alias, and the extension follows the format, not the
       spelling given: "htm" answers "html" and ".html". */
    static const struct {
        const char *given, *name, *extension;
    } formats[] = {
        {"txt", "text", ".txt"},     {"MD", "markdown", ".md"}, {"htm", "html", ".html"},
        {"jsonl", "json", ".jsonl"}, {"odt", "odt", ".odt"},    {"fodt", "fodt", ".fodt"},
    };
    for (size_t i = 0; i < sizeof formats / sizeof formats[0]; ++i) {
        CHECK(strcmp(pfshost_format_name(formats[i].given), formats[i].name) == 0, "%s", formats[i].given);
        CHECK(strcmp(pfshost_format_extension(formats[i].given), formats[i].extension) == 0, "%s", formats[i].given);
    }
    CHECK(pfshost_format_name("rtf") == NULL && pfshost_format_extension(NULL) == NULL, "unknown format");

    /* A name with a newline, an escape, a byte that is no UTF-8 and a NUL. */
    static const char odd[] = "a\nb\033c\xff\\d\0e";
    /* sizeof odd - 1 drops only the terminator the compiler adds, so the NUL inside the name and
       the letter after it are counted: 10 bytes, where strlen would stop at 8. */
    char *shown = pfshost_printable_name(odd, sizeof odd - 1);
    CHECK(shown && strcmp(shown, "a\\nb\\ec\\xff\\\\d\\x00e") == 0, "%s", shown ? shown : "(null)");
    /* The caller owns the returned string and gives it back through the library's own function,
       not through free. */
    pfshost_string_free(shown);
    /* The length is in bytes, not characters: a letter outside ASCII counts for more than one in
       UTF-8, and such letters come back unescaped. */
    shown = pfshost_printable_name("Brief an Jörg.DOC", strlen("Brief an Jörg.DOC"));
    CHECK(shown && strcmp(shown, "Brief an Jörg.DOC") == 0, "%s", shown ? shown : "(null)");
    pfshost_string_free(shown);
    CHECK(pfshost_printable_name(NULL, 3) == NULL, "NULL name");
}

/* What collect has gathered: size bytes at data, which the test frees. calls also counts refused
   calls, and refuse_after is the number of calls accepted first. The tests initialise it by
   position, so the order of the fields matters. */
typedef struct {
    char *data;
    size_t size, calls, refuse_after;
} sink;

/* The write function handed to the library: 0 accepts the bytes, anything else refuses them and
   ends the conversion. */
static int collect(void *context, const void *data, size_t size) {
    sink *s = context;
    /* Compares the number of calls before this one: with refuse_after 0 the very first call is
       refused, with 2 the first two are accepted and the third is not. */
    if (s->calls++ >= s->refuse_after) return 1;
    /* The first call passes NULL, which makes realloc act as malloc, so an empty sink needs no
       setting up. */
    s->data = realloc(s->data, s->size + size);
    if (!s->data) return 1;
    memcpy(s->data + s->size, data, size);
    s->size += size;
    return 0;
}

/* Every sample converts, from its file, its bytes and through a write
 * function, to the reviewed golden outputs. */
static void test_convert(void) {
    /* Seven samples in four formats make 28 golden files, and each is compared three times: from
       the file, from bytes and through collect. A new name here needs a sample and a golden file
       for each format. */
    static const char *const names[] = {
        "letter-write-a",           "memo-write-b",
        "log-ibm-writing-assistant", "report-professional-write-1",
        "minutes-professional-write-2", "notice-first-choice-2",
        "newsletter-first-choice-3",
    };
    static const struct {
        const char *to, *extension;
    } formats[] = {{"text", "txt"}, {"md", "md"}, {"html", "html"}, {"jsonl", "jsonl"}};
    for (size_t f = 0; f < sizeof formats / sizeof formats[0]; ++f) {
        /* One options object serves every sample of a format, so a conversion that changed its
           options would show in the samples after it. */
        pfshost_options *o = pfshost_options_new();
        CHECK(pfshost_options_set(o, "to", formats[f].to) == PFSHOST_OK, "%s", formats[f].to);
        for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
            char file[256], expected_name[256];
            snprintf(file, sizeof file, "%s.pfs", names[i]);
            snprintf(expected_name, sizeof expected_name, "%s.%s", names[i], formats[f].extension);
            bytes input = slurp(samples, file), expected = slurp(golden, expected_name);
            pfshost_result *r = NULL;
            size_t size = 0;
            const void *data;

            CHECK(pfshost_convert_file(sample_path(file), o, &r) == PFSHOST_OK, "%s: %s", expected_name,
                  pfshost_result_message(r));
            data = pfshost_result_data(r, &size);
            /* Sizes are compared first, so memcmp never reads beyond the shorter of the two
               buffers. */
            CHECK(size == expected.size && memcmp(data, expected.data, size) == 0, "%s from the file", expected_name);
            /* With no warnings, index 0 is already past the end, and the answer to that is NULL. */
            CHECK(pfshost_result_warning_count(r) == 0 && pfshost_result_warning(r, 0) == NULL, "%s", expected_name);
            pfshost_result_free(r);

            CHECK(pfshost_convert_bytes(input.data, input.size, file, o, &r) == PFSHOST_OK, "%s", expected_name);
            data = pfshost_result_data(r, &size);
            CHECK(size == expected.size && memcmp(data, expected.data, size) == 0, "%s from bytes", expected_name);
            pfshost_result_free(r);

            /* (size_t)-1 is the largest size_t, so the call count does not reach it and this sink
               accepts everything. */
            sink s = {NULL, 0, 0, (size_t)-1};
            CHECK(pfshost_convert_file_to(sample_path(file), o, collect, &s, &r) == PFSHOST_OK, "%s", expected_name);
            CHECK(s.size == expected.size && memcmp(s.data, expected.data, s.size) == 0, "%s through write",
                  expected_name);
            /* The output went to collect, so the result holds none. The size pointer may be NULL
               when the size is not wanted. */
            CHECK(pfshost_result_data(r, NULL) == NULL, "%s", expected_name);
            pfshost_result_free(r);
            free(s.data);
            free(input.data);
            free(expected.data);
        }
        pfshost_options_free(o);
    }
}

/* A write function that refuses stops the conversion with an output error;
 * a document cut short converts with its warning. */
static void test_refusal_and_warnings(void) {
    bytes letter = slurp(samples, "letter-write-a.pfs");
    pfshost_options *o = pfshost_options_new();
    pfshost_result *r = NULL;
    /* refuse_after is 0, so collect refuses the first bytes before it allocates anything, and the
       sink has nothing to free. */
    sink s = {NULL, 0, 0, 0};
    CHECK(pfshost_convert_bytes_to(letter.data, letter.size, "LETTER.DOC", o, collect, &s, &r) == PFSHOST_IO_ERROR,
          "refused");
    /* The message has to name the document as well as the cause, since the name passed with the
       bytes is all that tells a user which one failed. */
    CHECK(contains(pfshost_result_message(r), "LETTER.DOC") && contains(pfshost_result_message(r), "refused"), "%s",
          pfshost_result_message(r));
    pfshost_result_free(r);
    CHECK(pfshost_convert_bytes_to(letter.data, letter.size, "LETTER.DOC", o, NULL, NULL, &r) == PFSHOST_USAGE,
          "no write function");
    pfshost_result_free(r);

    /* Only the length is reduced, by one byte; the buffer stays whole for the ODT conversion
       below. Losing the last byte is no failure: the status is still OK, with exactly one warning. */
    CHECK(pfshost_convert_bytes(letter.data, letter.size - 1, "CUT.DOC", NULL, &r) == PFSHOST_OK, "%s",
          pfshost_result_message(r));
    CHECK(pfshost_result_warning_count(r) == 1, "warnings");
    CHECK(contains(pfshost_result_warning(r, 0), "CUT.DOC looks truncated"), "%s", pfshost_result_warning(r, 0));
    pfshost_result_free(r);

    /* ODT: the zipped package, its mimetype entry first. */
    CHECK(pfshost_options_set(o, "to", "odt") == PFSHOST_OK, "odt");
    CHECK(pfshost_convert_bytes(letter.data, letter.size, "LETTER.DOC", o, &r) == PFSHOST_OK, "odt");
    {
        size_t size = 0;
        const char *zip = pfshost_result_data(r, &size);
        /* A ZIP file opens with the signature PK\3\4, and the first entry's name follows a fixed
           header of 30 bytes, so "mimetype" at offset 30 shows that this entry comes first. The
           size is tested before the bytes, which keeps both reads inside the data. */
        CHECK(size > 100 && memcmp(zip, "PK\3\4", 4) == 0 && memcmp(zip + 30, "mimetype", 8) == 0, "odt package");
    }
    pfshost_result_free(r);
    pfshost_options_free(o);
    free(letter.data);
}

/* What each format loses of the letter, as pfsconv's batch report says,
 * from a file and through a write function; nothing after a refused
 * output. */
static int lost_is(const pfshost_result *r, const char *const *want) {
    /* n runs up to the NULL that ends want, so after the loop it is the number of losses expected. */
    size_t n = 0;
    for (; want[n]; ++n)
        if (!pfshost_result_lost(r, n) || strcmp(pfshost_result_lost(r, n), want[n]) != 0) return 0;
    /* Catches losses beyond those expected. For the six of text, n is 6: the count must be 6 and
       index 6 must answer NULL. An empty list gives n = 0 and requires that nothing is lost. */
    return pfshost_result_lost_count(r) == n && pfshost_result_lost(r, n) == NULL;
}

static void test_lost(void) {
    /* The lists are compared index by index, so their order counts, and each must end in NULL or
       lost_is would run past its end. */
    static const char *const text[] = {"bold", "italic", "underline", "alignment", "indents", "margins", NULL};
    static const char *const markdown[] = {"alignment", "indents", "tab stops", "margins", "page breaks", NULL};
    static const char *const none[] = {NULL};
    static const struct {
        const char *to;
        const char *const *lost;
    } cases[] = {{"text", text}, {"md", markdown}, {"html", none}, {"jsonl", none}};
    /* Points into sample_path's static buffer, which is good for the whole loop only because
       nothing in it asks for another path. */
    const char *letter = sample_path("letter-write-a.pfs");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        pfshost_options *o = pfshost_options_new();
        pfshost_result *r = NULL;
        /* Both sinks are made afresh in each round: the buffer of s is freed at the end of its
           use, and an old pointer or size must not reach the next format. */
        sink s = {NULL, 0, 0, (size_t)-1}, refusing = {NULL, 0, 0, 0};
        CHECK(pfshost_options_set(o, "to", cases[i].to) == PFSHOST_OK, "%s", cases[i].to);
        CHECK(pfshost_convert_file(letter, o, &r) == PFSHOST_OK && lost_is(r, cases[i].lost), "%s: lost",
              cases[i].to);
        pfshost_result_free(r);
        CHECK(pfshost_convert_file_to(letter, o, collect, &s, &r) == PFSHOST_OK && lost_is(r, cases[i].lost),
              "%s: lost through write", cases[i].to);
        pfshost_result_free(r);
        free(s.data);
        /* A refused output reports no losses even for text and md, which do lose something when
           the conversion succeeds. */
        CHECK(pfshost_convert_file_to(letter, o, collect, &refusing, &r) == PFSHOST_IO_ERROR && lost_is(r, none),
              "%s: lost after a refused output", cases[i].to);
        pfshost_result_free(r);
        pfshost_options_free(o);
    }
    CHECK(pfshost_result_lost_count(NULL) == 0 && pfshost_result_lost(NULL, 0) == NULL, "no result");
}

/* The model of the letter: its header and footer lines, the body's
 * paragraphs with their runs, and neutral answers out of range. */
static void test_read(void) {
    pfshost_result *r = NULL;
    CHECK(pfshost_read_file(sample_path("letter-write-a.pfs"), NULL, &r) == PFSHOST_OK, "%s", pfshost_result_message(r));
    CHECK(strcmp(pfshost_result_kind(r), "PFS: WRITE A") == 0, "kind");
    CHECK(pfshost_result_paragraph_count(r, PFSHOST_HEADER) == 2, "header lines");
    CHECK(pfshost_result_paragraph_count(r, PFSHOST_FOOTER) == 1, "footer lines");
    /* Paragraphs are looked at through const pointers obtained from the result and are not freed
       by themselves; the last use of each comes before r is freed. */
    const pfshost_paragraph *header = pfshost_result_paragraph(r, PFSHOST_HEADER, 0);
    CHECK(strcmp(pfshost_paragraph_run_text(header, 0, NULL), "Harbor Office Supply Company") == 0, "%s",
          pfshost_paragraph_run_text(header, 0, NULL));
    CHECK(pfshost_paragraph_align(header) == PFSHOST_ALIGN_CENTRE, "header centred");
    const pfshost_paragraph *first = pfshost_result_paragraph(r, PFSHOST_BODY, 0);
    CHECK(pfshost_paragraph_run_kind(first, 0) == PFSHOST_RUN_TEXT, "run kind");
    CHECK(strcmp(pfshost_paragraph_run_text(first, 0, NULL), "March 12, 1988") == 0, "%s",
          pfshost_paragraph_run_text(first, 0, NULL));
    CHECK(pfshost_paragraph_tab_count(first) == 1 && pfshost_paragraph_tab_position(first, 0) == 6480 &&
              pfshost_paragraph_tab_kind(first, 0) == PFSHOST_TAB_ORDINARY,
          "tab stops");
    CHECK(pfshost_paragraph_line_spacing(first) == 240, "spacing");
    CHECK(pfshost_paragraph_left_margin(first) == 1440 && pfshost_paragraph_right_margin(first) == 10080, "margins");
    const pfshost_paragraph *footer = pfshost_result_paragraph(r, PFSHOST_FOOTER, 0);
    CHECK(pfshost_paragraph_align(footer) == PFSHOST_ALIGN_CENTRE, "footer centred");

    /* Somewhere a page break and an embedded command. */
    int page_break = 0, command = 0, bold = 0;
    const size_t count = pfshost_result_paragraph_count(r, PFSHOST_BODY);
    for (size_t i = 0; i < count; ++i) {
        const pfshost_paragraph *p = pfshost_result_paragraph(r, PFSHOST_BODY, i);
        for (size_t j = 0; j < pfshost_paragraph_run_count(p); ++j) {
            page_break |= pfshost_paragraph_run_kind(p, j) == PFSHOST_RUN_PAGE_BREAK;
            /* The kind is tested before the text, so strcmp only sees the text of command runs. */
            command |= pfshost_paragraph_run_kind(p, j) == PFSHOST_RUN_COMMAND &&
                       strcmp(pfshost_paragraph_run_text(p, j, NULL), "*NEW PAGE*") == 0;
            /* Equality, not a bit test: a run that is bold and something else besides does not
               count. Text and size must match in the same run. */
            bold |= pfshost_paragraph_run_attributes(p, j) == PFSHOST_BOLD &&
                    strcmp(pfshost_paragraph_run_text(p, j, NULL), "twelve desk lamps") == 0 &&
                    pfshost_paragraph_run_size(p, j) == 24;
        }
    }
    CHECK(page_break && command && bold, "page break %d, command %d, bold %d", page_break, command, bold);

    /* Any value but 0 would do: it shows that the failed lookup below sets the size itself. */
    size_t size = 7;
    /* count is the first index past the end, the nearest one that must fail. */
    CHECK(pfshost_result_paragraph(r, PFSHOST_BODY, count) == NULL, "past the body");
    CHECK(pfshost_result_paragraph(r, 3, 0) == NULL && pfshost_result_paragraph_count(r, -1) == 0, "no such block");
    CHECK(pfshost_paragraph_run_kind(first, 100000) == -1, "no such run");
    CHECK(pfshost_paragraph_run_text(first, 100000, &size) == NULL && size == 0, "no such run's text");
    CHECK(pfshost_paragraph_tab_position(first, 100000) == 0, "no such tab");
    CHECK(pfshost_result_data(r, NULL) == NULL, "no data from read");
    pfshost_result_free(r);
}

/* A stop function that answers "stop" once it has been asked *context
 * times (counting down), and counts the times it was asked. */
typedef struct {
    /* The number of times to answer "go on"; it stays as set, while asked counts upwards. */
    int go_on;
    int asked;
} countdown;

static int stop_after(void *context) {
    countdown *c = context;
    ++c->asked;
    /* asked is raised before this comparison. With go_on at 2 the first and second calls answer 0
       and the third, 3 > 2, answers 1, as does every call after it. */
    return c->asked > c->go_on;
}

/* Conversions and readings ask the stop function at each paragraph's end:
 * one that never stops changes nothing; one that stops ends the call with
 * a message that says so, and no output or model. */
static void test_stop(void) {
    const char *letter = sample_path("letter-write-a.pfs");
    bytes expected = slurp(golden, "letter-write-a.txt");
    pfshost_options *o = pfshost_options_new();
    /* 1 << 30 is far more than the letter's paragraphs and still fits a 32-bit int. The options
       are given the addresses of both, so they must outlive the calls that use them. */
    countdown never = {1 << 30, 0}, soon = {2, 0};
    pfshost_options_set_stop(o, stop_after, &never);
    pfshost_result *r = NULL;
    CHECK(pfshost_convert_file(letter, o, &r) == PFSHOST_OK, "%s", pfshost_result_message(r));
    size_t size = 0;
    const void *data = pfshost_result_data(r, &size);
    CHECK(data && size == expected.size && memcmp(data, expected.data, size) == 0, "never stopped: other output");
    /* soon stops at the third asking, so the letter has to give rise to at least three; otherwise
       the stopped conversion below would run to its end. */
    CHECK(never.asked > 2, "asked %d times", never.asked);
    pfshost_result_free(r);

    pfshost_options_set_stop(o, stop_after, &soon);
    CHECK(pfshost_convert_file(letter, o, &r) == PFSHOST_IO_ERROR, "stopped: %d", pfshost_result_status(r));
    CHECK(contains(pfshost_result_message(r), "letter-write-a.pfs was stopped before it ended"), "%s",
          pfshost_result_message(r));
    CHECK(pfshost_result_data(r, &size) == NULL && size == 0, "stopped, yet %zu bytes", size);
    /* Two answers to go on and one to stop make 3. A higher count would mean the library kept
       asking after it was told to stop. */
    CHECK(soon.asked == 3, "asked %d times after it said stop", soon.asked);
    pfshost_result_free(r);

    /* Without this, asked would start at 3 and the reading would be stopped at its first question,
       not at its third. */
    soon.asked = 0;
    CHECK(pfshost_read_file(letter, o, &r) == PFSHOST_IO_ERROR, "read stopped: %d", pfshost_result_status(r));
    CHECK(pfshost_result_paragraph_count(r, PFSHOST_BODY) == 0, "a stopped reading holds a model");
    pfshost_result_free(r);

    /* Takes the stop function away again. soon has used up its answers, so if it were still asked,
       the conversion below would be stopped. */
    pfshost_options_set_stop(o, NULL, NULL);
    CHECK(pfshost_convert_file(letter, o, &r) == PFSHOST_OK, "no stop function: %s", pfshost_result_message(r));
    pfshost_result_free(r);
    pfshost_options_set_stop(NULL, stop_after, &soon);
    pfshost_options_free(o);
    free(expected.data);
}

int main(int argc, char **argv) {
    /* A wrong number of arguments ends with 2, which keeps a bad call apart from failed checks,
       which end with 1. */
    if (argc != 3) {
        fprintf(stderr, "usage: capi_test SAMPLES GOLDEN\n");
        return 2;
    }
    samples = argv[1];
    golden = argv[2];
    /* Five characters is the shortest version in three parts, such as "1.0.0". */
    CHECK(strlen(pfshost_version()) >= 5, "version %s", pfshost_version());
    test_identify();
    test_failures();
    test_options();
    test_convert();
    test_refusal_and_warnings();
    test_lost();
    test_read();
    test_stop();
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
