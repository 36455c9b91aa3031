/* A tiny shared object that the dynamic loading test opens. */
int rfidlink_test_module_answer(void);

int rfidlink_test_module_answer(void)
{
    return 42;
}
