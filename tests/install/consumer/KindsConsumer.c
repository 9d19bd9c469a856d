/* A tiny host of the kinds library, built against both headers: says the kinds library's
 * version, then opens the installed model and names the kind of one value. With no model
 * installed (the library built alone) it says so and succeeds. */
#include <stdio.h>
#include <tarnwick/kinds.h>
#include <tarnwick/tarnwick.h>

int main(void) {
    TarnwickKinds* model = NULL;
    int kinds[1];
    double confidences[1];
    int capacity = 1;
    const char* id = NULL;
    printf("%s\n", TarnwickKindsVersion());
    if (TarnwickKindsOpen(NULL, &model) != 0) {
        printf("no model\n");
        return 0;
    }
    const int named = TarnwickKindsClassify(model, "EUR", 3, kinds, confidences, &capacity) == 0 &&
                      TarnwickKindsDescribe(model, kinds[0], &id, NULL) == 0;
    if (named) {
        printf("%s\n", id);
    }
    TarnwickKindsClose(&model);
    return named ? 0 : 1;
}
