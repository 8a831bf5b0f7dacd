/* A small program built against the installed awreader package: it gets
 * the entry points, reads a short document from memory through them and
 * checks what comes back. */
#include <awreader.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char document[] = "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n"
                               "<start_flow>\n"
                               "<WP400>\n"
                               "<T \"Hello from an installed package.\">\n"
                               "<P \"Normal\">\n"
                               "<section pagewidth:8500 pageheight:11000>\n"
                               "<end_flow>\n"
                               "*END WORDS\n";

typedef struct MemoryStream {
    InputStream stream; /* first, so the reader's pointer is ours */
    const char *data;
    int32_t size;
    int32_t position;
} MemoryStream;

/* Copies at most what is left: with 10 bytes remaining, a request for 64 returns 10 and the next
   one 0. A negative count is refused before the cast to size_t could turn it into a huge length. */
static int32_t readMemory(InputStream *stream, void *buffer, int32_t count) {
    MemoryStream *m = (MemoryStream *)stream;
    int32_t left = m->size - m->position;
    int32_t n = count < left ? count : left;
    if (n < 0) {
        return -1;
    }
    memcpy(buffer, m->data + m->position, (size_t)n);
    m->position += n;
    return n;
}

/* Takes only origin 0, with the offset counted from the start of the data. An offset equal to size
   is allowed and makes the next read return 0; a refused seek leaves the position alone. */
static int32_t seekMemory(InputStream *stream, int32_t offset, int32_t origin) {
    MemoryStream *m = (MemoryStream *)stream;
    if (origin != 0 || offset < 0 || offset > m->size) {
        return -1;
    }
    m->position = offset;
    return 0;
}

static int32_t tellMemory(InputStream *stream) { return ((MemoryStream *)stream)->position; }

static void *allocate(void *context, uint32_t size) {
    (void)context;
    return malloc(size);
}

static void release(void *context, void *block) {
    (void)context;
    free(block);
}

static void *reallocate(void *context, void *block, uint32_t size) {
    (void)context;
    return realloc(block, size);
}

static int32_t fonts = 0;

/* Each font request gets a new number, so the first returns 1 for handle 0. Shadings and borders
   all get the same answer, 1, and any other request gets 0. */
static int32_t request(void *host, int32_t code, void *payload) {
    (void)host;
    (void)payload;
    if (code == AW_REQUEST_FONT) {
        return ++fonts; /* handle + 1 */
    }
    return code == AW_REQUEST_SHADING || code == AW_REQUEST_BORDER ? 1 : 0;
}

static int fail(const char *what) {
    fprintf(stderr, "consumer: %s\n", what);
    return 1;
}

int main(void) {
    ReaderInterface table;
    /* Zeroed first, so that an entry the call leaves unset shows up as NULL in the check below. */
    memset(&table, 0, sizeof table);
    awGetReaderInterface(&table);
    if (table.allocateContext == NULL || table.fillBuffer == NULL || table.charSet == NULL) {
        return fail("the entry-point table is not filled");
    }
    if (table.charSet(NULL, NULL) != AW_CHARACTER_SET) {
        return fail("awCharSet does not answer 7");
    }

    HostServices services;
    memset(&services, 0, sizeof services);
    services.allocate = allocate;
    services.release = release;
    services.reallocate = reallocate;
    /* Starts at 0 so that the check for 1 proves allocateContext wrote it. */
    int32_t flag = 0;
    ReaderContext *context = table.allocateContext(NULL, request, &flag, &services, 0);
    if (context == NULL || flag != 1) {
        return fail("no context");
    }

    MemoryStream stream;
    memset(&stream, 0, sizeof stream);
    stream.stream.read = readMemory;
    stream.stream.seek = seekMemory;
    stream.stream.tell = tellMemory;
    stream.data = document;
    /* Leaves out the string literal's terminating NUL, which is not part of the document. */
    stream.size = (int32_t)(sizeof document - 1);
    if (table.initDoc(context, NULL, stream.size, &stream.stream) != AW_OK) {
        table.freeContext(context);
        return fail("the document does not open");
    }

    uint8_t *buffer = malloc(AW_MAX_FILL_BYTES);
    long total = 0;
    int first = -1;
    /* The limit ends the loop even if the reader never reports an empty fill. */
    for (int call = 0; call < 1000; ++call) {
        int32_t size = 0, percent = 0;
        int32_t result = table.fillBuffer(context, buffer, &size, &percent, NULL);
        if (result != AW_OK) {
            free(buffer);
            table.freeContext(context);
            return fail("a fill call failed");
        }
        /* A successful call that yields no bytes marks the end of the records. */
        if (size == 0) {
            break;
        }
        /* Kept from the first non-empty fill only, since later calls reuse the buffer. A byte is 0
           to 255, so -1 still means that nothing came, and the check after the loop then fails
           too. */
        if (first < 0) {
            first = buffer[0];
        }
        total += size;
    }
    free(buffer);
    table.freeContext(context);
    if (first != AW_RECORD_HEADER_FOOTER) {
        return fail("the output does not begin with the header/footer announcement");
    }
    printf("ok: %ld bytes of records, version %d.%d.%d\n", total, AW_VERSION_MAJOR, AW_VERSION_MINOR, AW_VERSION_PATCH);
    return 0;
}
